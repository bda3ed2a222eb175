// A suite program run and judged: exit status 0 is the only success; a
// program that cannot start, exits non-zero or is ended by a signal is told
// on standard error under the name users know it by.
#include "suite_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wavepick {
namespace {

TEST(SuiteProgram, OnlyExitStatusZeroSucceedsAndEveryOtherEndIsTold) {
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    bool succeeds;
    std::string told;  // a part of the line on standard error; empty: nothing told
  } cases[] = {
      {"/bin/sh", {"-c", "exit 0"}, true, ""},
      {"/bin/sh", {"-c", "exit 3"}, false, "\"width 1\" ended with exit status 3\n"},
      {"/bin/sh", {"-c", "kill -9 $$"}, false, "\"width 1\" was ended by signal 9 ("},
      {"/bin/sh", {"-c", "kill -TERM $$"}, false, "\"width 1\" was ended by signal 15 ("},
      {"/no/such/program", {}, false, "could not start \"width 1\": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program + (c.arguments.empty() ? "" : " " + c.arguments.back()));
    testing::internal::CaptureStderr();
    const bool succeeded = run_suite_program(c.program, c.arguments, "width 1");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(succeeded, c.succeeds);
    if (c.told.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.told), std::string::npos) << err;
    }
  }
}

}  // namespace
}  // namespace wavepick
