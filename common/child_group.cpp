// Waiting for, and ending, the process group of a program being run.
#include "child_group.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <sys/wait.h>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace velko {
namespace {

long milliseconds_now() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

void pause_briefly() noexcept {
  const timespec step{0, 10'000'000};  // 10 ms between looks at the group
  ::nanosleep(&step, nullptr);
}

// Reaps one member of group that has ended. False when none of this process's
// children is left in the group; true otherwise (one was reaped, or, with
// wait false, some are still running: *running set).
bool reap_member(pid_t group, bool wait, bool* running) noexcept {
  for (;;) {
    int status = 0;
    const pid_t reaped = ::waitpid(-group, &status, wait ? 0 : WNOHANG);
    if (reaped > 0) return true;
    if (reaped == 0) {
      *running = true;
      return true;
    }
    if (errno != EINTR) return false;  // ECHILD: none left
  }
}

}  // namespace

void adopt_orphaned_descendants() noexcept {
#if defined(__linux__)
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
}

void wait_for_group_members(pid_t group) noexcept {
  bool running = false;
  while (reap_member(group, true, &running)) {
  }
}

void end_child_group(pid_t leader, int signal_number) noexcept {
  ::kill(-leader, signal_number);
  ::kill(-leader, SIGCONT);  // stopped members could not act on the signal
  // The program gets kLeaderGraceMilliseconds to clean up and end. One that
  // ignores the signal would otherwise keep this process waiting for ever,
  // with every further ending signal held while the handler runs: after that
  // time the group gets SIGKILL, which always ends it.
  int status = 0;
  const long leader_deadline = milliseconds_now() + kLeaderGraceMilliseconds;
  for (;;) {
    const pid_t got = ::waitpid(leader, &status, WNOHANG);
    if (got == leader || (got < 0 && errno != EINTR)) break;  // ended, or not ours (ECHILD)
    if (milliseconds_now() >= leader_deadline) {
      ::kill(-leader, SIGKILL);
      while (::waitpid(leader, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    pause_briefly();
  }
  // Members that outlive the leader get a short grace to end on the signal
  // too (a script's step cleaning up), then SIGKILL: none may go on writing
  // into the directory after this process has ended.
  const long deadline = milliseconds_now() + kGroupGraceMilliseconds;
  for (;;) {
    bool running = false;
    if (!reap_member(leader, false, &running)) return;
    if (!running) continue;  // one was reaped: look again at once
    if (milliseconds_now() >= deadline) break;
    pause_briefly();
  }
  ::kill(-leader, SIGKILL);
  wait_for_group_members(leader);
}

}  // namespace velko
