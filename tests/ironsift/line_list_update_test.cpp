// The interactive path of the line-list update: the Fe-line records, ".obs"
// rewritten, ".del" extended, "r" back to the plot, "x" touching nothing. The
// question runs in this process; its end comes back as the status.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "abundance_records.h"
#include "console.h"
#include "in_process_run.h"
#include "ironsift_state.h"
#include "line_list_update.h"
#include "record_reader.h"
#include "run_support.h"
#include "startup.h"

namespace ironsift_test {
namespace {

// The star's Fe lines from its ".abd" in dir (species 26.00 and 26.01, in file
// order), the lines numbered in rejected marked as rejected.
std::unique_ptr<ironsift::IronsiftState> fe_lines_of(const std::string& dir,
                                                     const std::set<std::int32_t>& rejected) {
  auto state = std::make_unique<ironsift::IronsiftState>();
  ironsift::split_names("HD123", *state);
  velko::RecordReader reader = velko::RecordReader::open_file(dir + "/HD123.abd", 20, false);
  ironsift::AbundanceRecord record;
  while (ironsift::read_abundance_record(reader, record)) {
    if (record.comment) continue;
    ironsift::FeLine line;
    line.line_number = record.line_number;
    line.width = record.width;
    line.use_flag = rejected.count(record.line_number) ? 0 : 1;
    line.record = record.text;
    if (record.species == 26.00f) {
      state->fe.fe1.lines.at(static_cast<std::size_t>(state->fe.fe1.count++)) = line;
    } else {
      state->fe.fe2.lines.at(static_cast<std::size_t>(state->fe.fe2.count++)) = line;
    }
  }
  reader.close();
  return state;
}

// Puts the update question until it ends the run, writing "(plot)" where the
// plot would be shown again after an "r".
InProcessRun ask_until_the_end(const std::string& dir, const std::set<std::int32_t>& rejected,
                               const std::string& keys) {
  const auto state = fe_lines_of(dir, rejected);
  return run_in_process(dir, keys, [&] {
    for (;;) {
      ironsift::interactive_update_question(state->star, state->fe);
      velko::console::write_record("(plot)");
    }
  });
}

// Fe I lines 1, 3, 4 and Fe II line 2; line 3 has a negative width.
const std::string kStarAbd =
    "# HD123 abundances\n"
    "   1  26.00  0.0  4.220  0.0   45.6  7.512  0.000\n"
    "   2  26.01  0.0  2.890  0.0   33.3  0.000  7.480\n"
    "   3  26.00  0.0  3.300  0.0  -12.3  7.400  0.000\n"
    "   4  26.00  0.0  1.010  0.0  104.9  7.560  0.000\n";

const std::string kQuestion = " May I update HD123.obs ?\n";
const std::string kPromptB = " GO->\"g\", redo->\"r\",stop -> \"x\"\n";

TEST(InteractiveUpdate, GoRewritesTheListAndAppendsToTheLog) {
  ScratchDir dir;
  write_file(dir.file("HD123.abd"), kStarAbd);
  write_file(dir.file("HD123.del"), "an old deletion\n");

  InProcessRun run = ask_until_the_end(dir.path(), {2, 4}, "g\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kQuestion + kPromptB + " file update finished !\n");
  EXPECT_EQ(read_file(dir.file("HD123.obs")),
            "   1   45.6   26.00  0.0  4.220  0.0   45\n"
            "   3   12.3   26.00  0.0  3.300  0.0  -12\n");
  const std::string first_log =
      "an old deletion\n"
      "   4 -104.9   26.00  0.0  1.010  0.0  104\n"
      "   2  -33.3   26.01  0.0  2.890  0.0   33\n";
  EXPECT_EQ(read_file(dir.file("HD123.del")), first_log);

  // A second run: the list holds only its accepted lines, the log both runs'.
  run = ask_until_the_end(dir.path(), {1}, "g\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(read_file(dir.file("HD123.obs")),
            "   3   12.3   26.00  0.0  3.300  0.0  -12\n"
            "   4  104.9   26.00  0.0  1.010  0.0  104\n"
            "   2   33.3   26.01  0.0  2.890  0.0   33\n");
  EXPECT_EQ(read_file(dir.file("HD123.del")),
            first_log + "   1  -45.6   26.00  0.0  4.220  0.0   45\n");
}

TEST(InteractiveUpdate, RedoReturnsToThePlotAndStopTouchesNothing) {
  ScratchDir dir;
  write_file(dir.file("HD123.abd"), kStarAbd);
  const InProcessRun run = ask_until_the_end(dir.path(), {2}, "G\nr\nx\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kQuestion + kPromptB + kPromptB +
                         " OK, then try again in the graphics window...\n(plot)\n" + kQuestion +
                         kPromptB + " Aborted and stopted!\n");
  EXPECT_EQ(read_file(dir.file("HD123.obs")), std::nullopt);
  EXPECT_EQ(read_file(dir.file("HD123.del")), std::nullopt);
}

}  // namespace
}  // namespace ironsift_test
