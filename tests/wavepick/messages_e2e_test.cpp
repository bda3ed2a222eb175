// wavepick's own words on standard error for ordinary mistakes: the argument
// that could not be read, VELKO not set, a model that is neither there nor
// made, and why no candidate line was found. The console records stay as
// they are.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "wavepick_run.h"

namespace wavepick_test {
namespace {

namespace fs = std::filesystem;

// Runs wavepick end to end on ordinary mistakes and checks its own lines on standard error, the
// exit status that goes with each, and the working files left behind. An unreadable argument ends
// with status 2. An unset or blank VELKO ends with 2 or 1, depending on which stage first misses
// it. A model that is neither on disk nor of the grid form ends with 1, and a range or code that
// finds no candidate line ends with 3. Each test drives the WavepickRun fixture through run(), or
// through start() and finish() when the environment is set per row. It then compares the captured
// streams with expected text built from the constants here.
const std::string kVelkoNotSet =
    "VELKO is not set: it must hold the suite's home directory, the one with kbgfdos/ (the line "
    "list GF0010.10 ... GFEND.10) and exefiles/ (tolmar, vessik, quorra)\n";
// Appended after the no-candidate reason only when the range itself selects nothing. A range typed
// in nanometres, such as 500 to 505, is then pointed at the unit; a reversed range or a species
// mismatch gets no reminder.
const std::string kRangeUnit =
    "wavepick: W1 and W2 are in \u00e5ngstr\u00f6m: 5000 \u00c5 is 500 nm\n";

// The size guard keeps text.size() - end.size() from wrapping when text is shorter than end; an
// empty end matches any text.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Each row breaks one argument. The record layer's fatal report must appear unchanged, and
// wavepick's line naming the argument, then the argument-order line, must close standard error.
TEST_F(WavepickRun, ArgumentThatCannotBeReadIsNamed) {
  struct Case {
    std::vector<std::string> arguments;
    std::string report;  // the record layer's first line
    std::string named;   // the further line naming the argument
  };
  // An empty or blank argument gives this end-of-file report and a non-numeric one the syntax
  // report below; both are kept verbatim from the record layer.
  const std::string eof =
      "Fatal error: end-of-file during read, unit -1, file Internal List-Directed Read\n";
  const std::string syntax =
      "Fatal error: list-directed I/O syntax error, unit -1, file Internal List-Directed Read\n";
  // Added after every naming line, so the ends_with check below proves both that the naming line
  // comes second to last and that this line is last.
  const std::string order =
      "  the arguments go in the order W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT\n";
  // A blank CODE of two spaces is reported like an empty field. In the swapped row the report
  // falls on argument 3, where CODE holds the model name, and not on MODEL.
  const std::vector<Case> cases = {
      {{"", "5010", "26", kModel, "1", "7.5", "0", "o.sel"},
       eof,
       "  argument 1, W1, the lower end of the range in \u00c5; see wavepick --help\n"},
      {{"5000", "abc", "26", kModel, "1", "7.5", "0", "o.sel"},
       syntax,
       "  argument 2, W2, the upper end of the range in \u00c5; see wavepick --help\n"},
      {{"5000", "5010", "  ", kModel, "1", "7.5", "0", "o.sel"},
       eof,
       "  argument 3, CODE, the species code (26.00 Fe I, 26.01 Fe II); see wavepick --help\n"},
      // Model and code swapped: the report is on argument 3.
      {{"5000", "5010", kModel, "26", "1", "7.5", "0", "o.sel"},
       syntax,
       "  argument 3, CODE, the species code (26.00 Fe I, 26.01 Fe II); see wavepick --help\n"},
      {{"5000", "5010", "26", kModel, "", "7.5", "0", "o.sel"},
       eof,
       "  argument 5, XI, the microturbulence in km/s; see wavepick --help\n"},
      {{"5000", "5010", "26", kModel, "1.2", "seven", "0", "o.sel"},
       syntax,
       "  argument 6, ABUND, the abundance; see wavepick --help\n"},
      {{"5000", "5010", "26", kModel, "1.2", "7.5", "", "o.sel"},
       eof,
       "  argument 7, EWMIN, the smallest equivalent width that selects a line, in m\u00c5; see "
       "wavepick --help\n"},
  };
  for (const Case& c : cases) {
    // The naming line is the trace, so a failing row shows which argument it broke.
    SCOPED_TRACE(c.named);
    const RunOutcome output = run(c.arguments);
    EXPECT_EQ(output.status, 2);
    // Empty standard output shows the run stopped while reading arguments, before any stage
    // printed a record.
    EXPECT_EQ(output.out, "");  // nothing echoed, no stage ran
    EXPECT_TRUE(contains(output.err, c.report)) << output.err;
    // The naming line and the order line must be the last two lines, in that order, with nothing
    // after them.
    EXPECT_TRUE(ends_with(output.err, c.named + order)) << output.err;
    // A failed argument read stops the run before the candidate list is written.
    EXPECT_FALSE(work_file_exists("lines.tmp"));
  }
}

// Where the missing VELKO is first needed decides the status and the form of the VELKO line. When
// a gf slice fails to open, the record layer's report comes first, the VELKO line follows indented
// by two spaces, and the status is 2. When no slice is opened and a model program cannot start,
// the line carries the wavepick: prefix and the status is 1.
TEST_F(WavepickRun, VelkoNotSetIsToldWhereItShows) {
  struct Case {
    std::string name;
    bool unset;  // else blank
    std::vector<std::string> arguments;
    int status;
    std::string first;       // on standard error before the VELKO line
    std::string velko_line;  // how the VELKO line stands (empty: none)
  };
  // With VELKO unset or blank the slice path starts at the root, as /kbgfdos/GF0500.10 for the
  // range 5000 to 5050. A blank of three spaces must be treated like an unset VELKO.
  const std::vector<Case> cases = {
      {"unset, gf files",
       true,
       {"5000", "5050", "26", kModel, "1", "7.5", "0", "o.sel"},
       2,
       "Fatal error: open failure, unit 11, file /kbgfdos/GF0500.10\n",
       "  " + kVelkoNotSet},
      {"blank, gf files",
       false,
       {"5000", "5050", "26", kModel, "1", "7.5", "0", "o.sel"},
       2,
       "Fatal error: open failure, unit 11, file /kbgfdos/GF0500.10\n",
       "  " + kVelkoNotSet},
      // A range reversed across slices opens no gf file: the model programs
      // are the first to be missed.
      {"unset, model programs",
       true,
       {"5200", "4950", "26", kModel, "1", "7.5", "0", "o.sel"},
       1,
       "wavepick: could not start \"/exefiles/tolmar 05750 4.44 +0.20\": No such file or "
       "directory\n",
       "wavepick: " + kVelkoNotSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    velko_unset_ = c.unset;
    // Cleared each row so the blank VELKO of one row does not carry into the next.
    environment_.clear();
    if (!c.unset) environment_["VELKO"] = "   ";
    const RunOutcome output = finish(start(c.arguments));  // start() knows velko_unset_
    EXPECT_EQ(output.status, c.status) << output.err;
    // The first report must be present and must start before the trailing VELKO line, so the VELKO
    // line comes after it.
    const std::size_t first = output.err.find(c.first);
    ASSERT_NE(first, std::string::npos) << output.err;
    EXPECT_TRUE(ends_with(output.err, c.velko_line)) << output.err;
    EXPECT_LT(first, output.err.size() - c.velko_line.size());
  }
  // With VELKO set, a missing program is named without the VELKO line.
  velko_unset_ = false;
  environment_.clear();
  // Removing tolmar from the fixture's VELKO tree makes the program start fail while VELKO is set,
  // so the failure is not blamed on VELKO.
  fs::remove(velko_ / "exefiles" / "tolmar");
  const RunOutcome output = run({"5200", "4950", "26", kModel, "1", "7.5", "0", "o.sel"});
  EXPECT_EQ(output.status, 1);
  EXPECT_TRUE(contains(output.err, "could not start")) << output.err;
  EXPECT_FALSE(contains(output.err, "VELKO")) << output.err;
}

// A model name that is neither an existing file nor of the grid form stops the run with status 1.
// Width does not run, the no-selection line follows, and OUTPUT keeps its earlier content.
TEST_F(WavepickRun, ModelNeitherThereNorMadeIsAFailure) {
  // A slice with a line in the range and a prepared width result leave the model as the only thing
  // between this run and a selection.
  write_gf("GF0510.10", {gf_record(501.0, 1.0, "26.00", 0, 100)});
  write_work_file("o.sel", "earlier selection\n");
  fake_width("1,26.00,5010.0,1.0,-1.0,0,0,0,0,1.2,7.5,50.0,0\n");
  // The name holds a space and is quoted in the message as given.
  const RunOutcome output = run({"5005", "5020", "26", "my model.dat", "1", "7.5", "0", "o.sel"});
  EXPECT_EQ(output.status, 1) << output.err;
  EXPECT_EQ(output.err,
            "wavepick: model file \"my model.dat\" does not exist, and its name is not of the grid "
            "form t05750g444x+020m0 that the model programs make: give the file name of an "
            "existing model, or a grid name\n"
            "wavepick: no line is selected; o.sel is left as it was\n");
  // The run does not create the named model when it cannot make it.
  EXPECT_FALSE(work_file_exists("my model.dat"));
  EXPECT_FALSE(work_file_exists("winput.in"));  // "width" was not run
  EXPECT_FALSE(work_file_exists("ewtemp.csv"));
  EXPECT_EQ(read_work_file("o.sel"), "earlier selection\n");
  // A model that exists, or one of the grid form (made), is not mentioned.
  write_work_file("my model.dat", "TEFF   5750.  GRAVITY 4.44000 LTE\n");
  EXPECT_EQ(run({"5005", "5020", "26", "my model.dat", "1", "7.5", "0", "o.sel"}).err, "");
  EXPECT_EQ(run({"5005", "5020", "26", kModel, "1", "7.5", "0", "o.sel"}).err, "");
}

// Each row leaves GF0510.10 in a given state and expects status 3 with exactly one reason line.
// The unit reminder is added only when the range itself finds nothing, and the no-selection line
// closes the output.
TEST_F(WavepickRun, WhyNoCandidateLineWasFound) {
  // An existing plain model, so the model is never the reason a row fails.
  write_work_file("plain.mod", "TEFF   5750.  GRAVITY 4.44000 LTE\n");
  const std::string gf_dir = (velko_ / "kbgfdos").string();
  struct Case {
    std::string name;
    std::vector<std::string> gf;  // GF0510.10; empty: no file
    std::string w1, w2, code;
    std::string reason;
    bool unit_reminder;  // the range itself selects nothing
  };
  // The reasons show the slice lookup: 5005 to 5020 looks for GF0510.10 alone, while 500 to 505
  // looks for GF0050.10 to GF0060.10. The species row mixes a comment line with 26.00 and 26.01
  // records, and the expected reason shows that no line of its range carries 26.01.
  const std::vector<Case> cases = {
      {"reversed",
       {gf_record(501.0, 1.0, "26.00", 0, 100)},
       "5009",
       "5003",
       "26",
       "the range is reversed (W1 5009.000 is above W2 5003.000)",
       false},
      {"no slice",
       {},
       "5005",
       "5020",
       "26",
       "no gf slice for the range from 5005.000 to 5020.000 \u00c5 exists under " + gf_dir +
           " (looked for GF0510.10)",
       true},
      {"nanometres typed",
       {gf_record(501.0, 1.0, "26.00", 0, 100)},
       "500",
       "505",
       "26",
       "no gf slice for the range from 500.000 to 505.000 \u00c5 exists under " + gf_dir +
           " (looked for GF0050.10 to GF0060.10)",
       true},
      {"no line in the range",
       {gf_record(501.0, 1.0, "26.00", 0, 100)},
       "5050",
       "5060",
       "26",
       "the gf slices GF0510.10 under " + gf_dir + " hold no line from 5050.000 to 5060.000 \u00c5",
       true},
      {"no line of the species",
       {"# comment", gf_record(501.0, 1.0, "26.00", 0, 100), gf_record(502.0, 1.0, "26.00", 0, 100),
        gf_record(509.0, 1.0, "26.01", 0, 100)},
       "5005",
       "5080",
       "26.01",
       "none of the lines from 5005.000 to 5080.000 \u00c5 in GF0510.10 under " + gf_dir +
           " has the species code 26.01",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Removed first so a slice written for an earlier row never reaches a row that expects no
    // file.
    fs::remove(velko_ / "kbgfdos" / "GF0510.10");
    if (!c.gf.empty()) write_gf("GF0510.10", c.gf);
    const RunOutcome output = run({c.w1, c.w2, c.code, "plain.mod", "1", "7.5", "0", "o.sel"});
    EXPECT_EQ(output.status, 3) << output.err;
    // An exact match: the reason, the reminder only for rows that set unit_reminder, then the
    // no-selection line, and nothing else.
    EXPECT_EQ(output.err, "wavepick: no candidate line: " + c.reason + "\n" +
                              (c.unit_reminder ? kRangeUnit : std::string()) +
                              "wavepick: no line is selected; o.sel is left as it was\n");
    // The candidate list read back is empty when no line is found.
    EXPECT_EQ(read_work_file("lines.tmp"), "");
  }
}

}  // namespace
}  // namespace wavepick_test
