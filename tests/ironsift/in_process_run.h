// Running a piece of ironsift's own code in this process as a run would: in a
// working directory of the test's, with standard input from a text, the
// console's output and standard error captured, and an end (a stop or the
// record layer's report) returned as the status instead of ending the test.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdio_ext.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "program_end.h"
#include "test_files.h"

namespace ironsift_test {

struct InProcessRun {
  int status = -1;
  std::string out;  // console records (standard output)
  std::string err;  // standard error
};

inline InProcessRun run_in_process(const std::string& dir, const std::string& input,
                                   const std::function<void()>& body) {
  const std::string input_path = dir + "/.console-input";
  test_files::write_file(input_path, input);
  const int saved_stdin = ::dup(STDIN_FILENO);
  const int home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int input_fd = ::open(input_path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_TRUE(saved_stdin >= 0 && home >= 0 && input_fd >= 0);
  ::dup2(input_fd, STDIN_FILENO);
  ::close(input_fd);
  __fpurge(stdin);
  std::clearerr(stdin);
  ::unlink(input_path.c_str());
  EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;

  InProcessRun run;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run.status = velko::run_program(body);
  run.out = testing::internal::GetCapturedStdout();
  run.err = testing::internal::GetCapturedStderr();

  EXPECT_EQ(::fchdir(home), 0);
  ::close(home);
  ::dup2(saved_stdin, STDIN_FILENO);
  ::close(saved_stdin);
  __fpurge(stdin);
  std::clearerr(stdin);
  return run;
}

}  // namespace ironsift_test
