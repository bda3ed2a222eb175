// The plot modes: how a plot call ends the program, the messages on standard
// error, and the listing of the rejected lines after the plot returns.
#include "plot_modes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fe_lines.h"
#include "fe_tables.h"
#include "messages.h"
#include "picture_device.h"
#include "record_reader.h"
#include "recording_plot_device.h"

namespace {

using ironsift::FeLoadStatus;
using ironsift::FeTables;
using ironsift::RangeTrackers;
using ironsift_test::abd;

const ironsift::PlotFrame kWidthFrame{0.0f, 150.0f, 7.0f, 8.0f};

TEST(PlotModes, HowAPlotCallEndsTheProgram) {
  // opens is what the device answers to open, event is the one scripted cursor event, status is
  // the expected exit code, and stderr_text is a regular expression that must match the whole of
  // standard error.
  struct Case {
    const char* what;
    bool opens;
    ironsift_test::CursorEvent event;
    int status;
    const char* stderr_text;
  };
  // "^$" demands an empty standard error; the second pattern is anchored to the program-name
  // prefix set just below.
  const std::vector<Case> cases = {
      {"D outside the frame: status 0, nothing said", true, {150.5f, 7.5f, 'D'}, 0, "^$"},
      {"no device: status 1 and the message",
       false,
       {40.0f, 7.4f, 'A'},
       1,
       "^ironsift: cannot open the graphics device \"/xw\"[^\n]*Nothing was written\\.\n$"},
  };
  // The program's name leads the message, as main sets it.
  velko::set_program_name("ironsift");
  // Each case builds fresh state, so every child process starts from the same single point.
  for (const Case& c : cases) {
    ironsift::IronsiftState state;
    ironsift_test::add_fe1(state.fe, 149.0f, 7.5f);
    // EXPECT_EXIT runs the block in a child process, so the stop ends only the child; exit code 3
    // differs from both expected statuses, so a plot call that returns fails the case.
    EXPECT_EXIT(
        {
          ironsift_test::RecordingPlotDevice device;
          device.set_opens(c.opens);
          ironsift::AbundancePlot plot(ironsift::PlotKind::Width, "/xw");
          device.script({c.event});
          ironsift::show_plot_or_stop(plot, device, state, kWidthFrame);
          std::exit(3);  // not reached when the stop works
        },
        testing::ExitedWithCode(c.status), c.stderr_text)
        << c.what;
  }
}

// device_failure_message is a pure text function of the device name and the display_set flag,
// checked here case by case.
TEST(PlotModes, DeviceFailureSaysWhatToDo) {
  struct Case {
    const char* device;
    bool display_set;
    std::string expected;
  };
  // The advice to set DISPLAY only where it is not set.
  const std::string advice =
      ". Set DISPLAY to an X display for the plot window, or PGPLOT_DEV=file.png/png to draw "
      "the plot into a picture file. Nothing was written.";
  // This advice is for devices that need no display, so it omits any hint about DISPLAY.
  const std::string other =
      ". PGPLOT_DEV=file.png/png draws the plot into a picture file. Nothing was written.";
  // "/XWIN" shows that upper-case X device names also get the DISPLAY advice; the picture-file
  // device gets the other advice although display_set is false.
  const std::vector<Case> cases = {
      {"/xw", false, "cannot open the graphics device \"/xw\" (DISPLAY is not set)" + advice},
      {"/XWIN", false, "cannot open the graphics device \"/XWIN\" (DISPLAY is not set)" + advice},
      // The check reached the display; the window's own connection failed.
      {"/xw", true,
       "cannot open the graphics device \"/xw\": the X display \":7\" refused the "
       "connection, or its X server is gone. Run ironsift where that display can be reached, or "
       "set PGPLOT_DEV=file.png/png to draw the plot into a picture file. Nothing was written."},
      {"out/x.png/png", false, "cannot open the graphics device \"out/x.png/png\"" + other},
  };
  // DISPLAY is set to ":7" for every case, yet the false cases still say "not set": the flag, not
  // the environment, picks that branch, and the environment only supplies the ":7" named in the
  // third message.
  const char* display = std::getenv("DISPLAY");
  // The value is copied before setenv runs, because setenv may invalidate the pointer that getenv
  // returned.
  const std::string saved = display != nullptr ? display : "";
  ::setenv("DISPLAY", ":7", 1);
  for (const Case& c : cases) {
    EXPECT_EQ(ironsift::device_failure_message(c.device, c.display_set), c.expected) << c.device;
  }
  // EXPECT_EQ never returns early, so the tester's DISPLAY is always restored, or unset if it was
  // absent.
  if (display != nullptr)
    ::setenv("DISPLAY", saved.c_str(), 1);
  else
    ::unsetenv("DISPLAY");
}

TEST(PlotModes, AChangedLineIsNamedWithItsWavelengthFromTheLineTable) {
  ironsift::IronsiftState state;
  // Entries are {line number, wavelength}, and the wavelength prints to three decimals: 4531.62
  // becomes "4531.620 A".
  state.line_table[0] = {12, 4531.62};
  state.line_table[1] = {12, 9999.0};  // only the first entry of a number counts
  ironsift::FeLine line;
  line.line_number = 12;
  // The width prints to one decimal (80.04 becomes 80.0) and the abundance to three (7.2 becomes
  // 7.200).
  line.width = 80.04f;
  line.abundance = 7.2f;
  // use_flag -1 yields "rejected"; the positive 2 below yields "restored".
  line.use_flag = -1;
  EXPECT_EQ(ironsift::flag_change_line(line, ironsift::kFe1, state),
            "rejected: line 12, Fe I, 4531.620 A, W = 80.0 mA, A = 7.200");
  line.line_number = 501;
  line.use_flag = 2;
  EXPECT_EQ(ironsift::flag_change_line(line, ironsift::kFe2, state),
            "restored: line 501, Fe II, wavelength not in params.dat, W = 80.0 mA, A = 7.200");
  // A line that clipping rejected also says the round and its distance.
  line.use_flag = -2;
  // Fields: species, line, round, distance; 3.456 prints as 3.46.
  const ironsift::ClipRejection clip{&ironsift::kFe2, 501, 2, 3.456};
  EXPECT_EQ(ironsift::flag_change_line(line, ironsift::kFe2, state, &clip),
            "rejected: line 501, Fe II, wavelength not in params.dat, W = 80.0 mA, A = 7.200, "
            "round 2, distance 3.46");
}

TEST(PlotModes, ANamedLineSaysWhereItLiesAndWhetherItIsInUse) {
  ironsift::IronsiftState state;
  state.line_table[0] = {12, 4531.62};
  ironsift::FeLine line;
  line.line_number = 12;
  // The excitation prints to two decimals: 3.654 becomes "EP = 3.65 eV".
  line.excitation = 3.654f;
  line.width = 80.04f;
  line.abundance = 7.2f;
  // use_flag 1 ends the text with "in use", and -2 below ends it with "rejected".
  line.use_flag = 1;
  EXPECT_EQ(ironsift::line_name_line(line, ironsift::kFe1, state),
            "named: line 12, Fe I, 4531.620 A, EP = 3.65 eV, W = 80.0 mA, A = 7.200, in use");
  line.line_number = 501;
  line.use_flag = -2;
  EXPECT_EQ(ironsift::line_name_line(line, ironsift::kFe2, state),
            "named: line 501, Fe II, wavelength not in params.dat, EP = 3.65 eV, W = 80.0 mA, "
            "A = 7.200, rejected");
}

// Feeds in-memory records through the same reader as a file and discards the range trackers,
// leaving only the load status and tables.
FeLoadStatus load(const std::vector<std::string>& records, FeTables& tables) {
  velko::RecordReader reader = velko::RecordReader::from_texts(records);
  RangeTrackers ranges;
  return ironsift::read_fe_tables(reader, tables, ranges);
}

TEST(RejectedListing, ListsRejectedLinesWithNegativeWidths) {
  FeTables t;
  const std::vector<std::string> records = {abd(11, "26.00", 3.65, 44.2, 7.486, 0.0),
                                            abd(12, "26.01", 2.86, 87.3, 0.0, 7.660),
                                            abd(13, "26.00", 1.20, 3.2, 7.230, 0.0)};
  ASSERT_EQ(load(records, t), FeLoadStatus::Loaded);
  t.fe1.lines[1].use_flag = -1;
  t.fe2.lines[0].use_flag = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ironsift::list_rejected_lines(t), 2);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string expected =
      " You have escaped from the graphics mode...\n"
      " List of manually rejected lines are as follows:\n"
      "  13   -3.2 " +
      records[2].substr(4, 29) +
      "\n"
      "  12  -87.3 " +
      records[1].substr(4, 29) +
      "\n"
      "( 2 lines will be rejected)\n";
  EXPECT_EQ(out, expected);
}

TEST(RejectedListing, HundredRejectedLinesOverflowTheCountField) {
  FeTables t;
  for (int i = 0; i < 100; ++i) {
    // Lines are appended directly without loading; 80 blank characters give the record a length
    // that the listing's column slice can read.
    auto& line = t.fe1.lines[static_cast<std::size_t>(t.fe1.count++)];
    line.use_flag = -1;
    line.record = std::string(80, ' ');
  }
  testing::internal::CaptureStdout();
  ironsift::list_rejected_lines(t);
  const std::string out = testing::internal::GetCapturedStdout();
  // The count field holds two digits (" 2" above), so 100 cannot fit and is printed as asterisks.
  EXPECT_NE(out.find("(** lines will be rejected)\n"), std::string::npos);
}

}  // namespace
