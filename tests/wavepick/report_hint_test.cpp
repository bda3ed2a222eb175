// The further line after the record layer's report: the innermost hint alive
// when the report ends the program, none after a hint has ended, and none
// after a stop that is not the report.
#include "report_hint.h"

#include <gtest/gtest.h>

#include "outcome.h"
#include "program_end.h"
#include "record_reader.h"

namespace wavepick {
namespace {

[[noreturn]] void report_a_bad_read() {
  velko::RecordReader reader = velko::RecordReader::from_text("not-a-number");
  double value = 0.0;
  reader.read_list({&value}, velko::Handled::Nothing);
  std::abort();  // the read above ends the program
}

TEST(ReportHintDeathTest, TheInnermostHintAliveFollowsTheReport) {
  EXPECT_EXIT(
      {
        install_report_hints();
        const ReportHint outer("  outer hint");
        const ReportHint inner("  inner hint");
        report_a_bad_read();
      },
      testing::ExitedWithCode(velko::kExitRecordFailure), "not-a-number.*\n  inner hint\n$");
  EXPECT_EXIT(
      {
        install_report_hints();
        const ReportHint outer("  outer hint");
        { const ReportHint inner("  inner hint"); }
        report_a_bad_read();
      },
      testing::ExitedWithCode(velko::kExitRecordFailure), "not-a-number.*\n  outer hint\n$");
  EXPECT_EXIT(
      {
        install_report_hints();
        { const ReportHint ended("  ended hint"); }
        report_a_bad_read();
      },
      testing::ExitedWithCode(velko::kExitRecordFailure), "not-a-number\"?\n$");
  EXPECT_EXIT(
      {
        install_report_hints();
        const ReportHint hint("  a hint");
        velko::stop_program(velko::kExitStopFailure);
      },
      testing::ExitedWithCode(velko::kExitStopFailure), "^$");
}

}  // namespace
}  // namespace wavepick
