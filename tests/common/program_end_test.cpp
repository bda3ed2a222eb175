// How a program ends: a stop or a report unwinds to run_program with its
// status, after its lines and the cleanup; without run_program the process
// ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "outcome.h"
#include "program_end.h"
#include "record_reader.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

TEST(RunProgram, EachEndReturnsItsStatusAfterUnwinding) {
  struct Case {
    const char* what;
    void (*body)();
    int status;
    const char* stderr_start;
  };
  const Case cases[] = {
      {"the body returns", [] {}, velko::kExitNormal, ""},
      {"a stop that reports a failure", [] { velko::stop_program(velko::kExitStopFailure); },
       velko::kExitStopFailure, ""},
      {"a stop the user chose", [] { velko::stop_program(velko::kExitNormal); }, velko::kExitNormal,
       ""},
      // A read whose caller handles nothing, on bad data: the record layer's report.
      {"the report",
       [] {
         double value = 0;
         velko::read_list_text("abc", {&value}, velko::Handled::Nothing);
       },
       velko::kExitRecordFailure, "Fatal error: list-directed I/O syntax error, unit -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool unwound = false;
    testing::internal::CaptureStderr();
    const int status = velko::run_program([&] {
      struct Frame {
        bool& unwound;
        ~Frame() { unwound = true; }
      } frame{unwound};
      c.body();
    });
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status);
    EXPECT_TRUE(unwound) << "the frames between ran their destructors";
    EXPECT_EQ(err.substr(0, std::string(c.stderr_start).size()), c.stderr_start) << err;
  }
}

// The cleanup comes before the unwinding: a file still being written is gone
// when run_program returns, whatever the frames between do.
TEST(RunProgram, AnEndRemovesTheOutputsStillBeingWritten) {
  test_support::ScratchDir dir("ending");
  const std::string pending = dir / "HD.obs.tmp";
  test_files::write_file(pending, "half of it\n");
  EXPECT_EQ(velko::run_program([&] {
              velko::register_pending_output(pending);
              velko::stop_program(velko::kExitStopFailure);
            }),
            velko::kExitStopFailure);
  EXPECT_NE(::access(pending.c_str(), F_OK), 0);
  // A second end finds the registry empty.
  EXPECT_EQ(velko::run_program([] { velko::stop_program(velko::kExitNormal); }),
            velko::kExitNormal);
}

// Outside run_program nothing is there to unwind to: the process ends with
// the status. The end of the process is the point here.
TEST(ProgramEndDeathTest, WithoutRunProgramTheProcessEnds) {
  EXPECT_EXIT(velko::stop_program(3), ::testing::ExitedWithCode(3), "");
}

// Every ending signal gets the cleanup handler, and one that the process
// was started with ignored stays ignored. In a child, so that this process
// keeps its own signal actions.
TEST(TerminationHandlers, EveryEndingSignalIsCaughtUnlessItWasIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGUSR2, SIG_IGN);
        velko::install_termination_handlers();
        std::vector<int> signals(std::begin(velko::kEndingSignals),
                                 std::end(velko::kEndingSignals));
        for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) signals.push_back(n);
        int wrong = 0;
        for (int n : signals) {
          struct sigaction action {};
          sigaction(n, nullptr, &action);
          const bool caught = action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
          if (caught != (n != SIGUSR2)) {
            std::fprintf(stderr, "signal %d\n", n);
            ++wrong;
          }
        }
        std::exit(wrong == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
