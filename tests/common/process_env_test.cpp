/*
 * Tests the process environment helpers: command-line arguments and environment variables are read
 * as fixed-width texts, 80 characters by default, padded with blanks or cut, and run_program
 * starts another program from an argument vector and reports whether it started and how it exited.
 */
#include "process_env.h"

#include <gtest/gtest.h>

#include "scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace velko {
namespace {

TEST(ProcessEnv, ArgumentsArriveAsFixedTexts) {
  std::string long_arg(90, 'a');
  char prog[] = "prog";
  char first[] = "HD123/SUN";
  std::vector<char*> argv = {prog, first, long_arg.data(), nullptr};
  // The 90-character argument comes back cut to 80, and index 3, one past the last argument, comes
  // back as 80 blanks.
  set_arguments(3, argv.data());
  EXPECT_EQ(argument_text(1), "HD123/SUN" + std::string(71, ' '));
  EXPECT_EQ(argument_text(2), std::string(80, 'a'));
  EXPECT_EQ(argument_text(3), std::string(80, ' '));
  EXPECT_EQ(argument_text(1, 5), "HD123");
  // Resets the argument store so that later tests do not see these arguments.
  set_arguments(0, nullptr);
}

TEST(ProcessEnv, EnvironmentValues) {
  ::unsetenv("VELKO_TEST_UNSET");
  EXPECT_EQ(environment_text("VELKO_TEST_UNSET"), std::string(80, ' '));
  ::setenv("VELKO_TEST_SET", "/opt/suite", 1);
  EXPECT_EQ(environment_text("VELKO_TEST_SET", 12), "/opt/suite  ");
}

TEST(ProcessEnv, RunsProgramsWithAnArgumentVectorAndNoShell) {
  namespace fs = std::filesystem;
  const test_support::ScratchDir scratch("run_program");
  const fs::path dir = scratch.path();
  const std::string out = (dir / "out file").string();
  // A blank and shell characters reach the program as they are.
  RunResult r = run_program("sh", {"-c", "printf '%s|' \"$@\" > \"$0\"", out, "a b", "$(x);"});
  ASSERT_TRUE(r.started);
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 0);
  std::ifstream in(out);
  std::string got;
  std::getline(in, got);
  EXPECT_EQ(got, "a b|$(x);|");

  r = run_program("sh", {"-c", "exit 3"});
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.exit_status, 3);
  // A program that cannot be started sets started to false and leaves a nonzero start_error.
  r = run_program((dir / "no-such-program").string(), {});
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.start_error, 0);
}

}  // namespace
}  // namespace velko
