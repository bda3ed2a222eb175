// Waiting for, and ending, the process group of a program being run.
#include "child_group.h"

#include <cerrno>
#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// At most this many children are signalled in one look; more are found by
// the next look, once these have been reaped.
constexpr int kChildrenPerLook = 256;

// The children of this process (of its main thread, the only one that starts
// programs), from /proc: async-signal-safe, no allocation. Returns how many
// were put in pids (at most capacity), or -1 when the list cannot be read
// (no /proc, or a kernel without the children file).
int list_children(pid_t* pids, int capacity) noexcept {
  // "/proc/self/task/<pid>/children", built without the stdio functions.
  char path[64] = "/proc/self/task/";
  std::size_t at = 16;
  char digits[16];
  int count = 0;
  for (long pid = ::getpid(); pid > 0 && count < 16; pid /= 10)
    digits[count++] = static_cast<char>('0' + pid % 10);
  while (count > 0) path[at++] = digits[--count];
  for (const char* c = "/children"; at + 1 < sizeof path; ++c) {  // 42 characters at most
    path[at++] = *c;
    if (*c == '\0') break;
  }
  path[sizeof path - 1] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[4096];
  std::size_t size = 0;
  for (;;) {
    const ssize_t got = ::read(fd, text + size, sizeof text - size);
    if (got > 0) {
      size += static_cast<std::size_t>(got);
      if (size < sizeof text) continue;
    } else if (got < 0 && errno == EINTR) {
      continue;
    }
    break;
  }
  ::close(fd);
  // Numbers separated by blanks; one cut off at the end of a full buffer is
  // left for the next look.
  int found = 0;
  long value = -1;
  for (std::size_t i = 0; i < size && found < capacity; ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
    } else {
      if (value > 0) pids[found++] = static_cast<pid_t>(value);
      value = -1;
    }
  }
  return found;
}

// Sends signal_number to a stray child and, when it leads a group of its own
// (a helper started with setsid), to that group; continues it when stopped.
void signal_stray(pid_t pid, int signal_number) noexcept {
  if (::getpgid(pid) == pid) {
    ::kill(-pid, signal_number);
    ::kill(-pid, SIGCONT);
  }
  ::kill(pid, signal_number);
  ::kill(pid, SIGCONT);
}

bool in(const pid_t* pids, int count, pid_t pid) noexcept {
  for (int i = 0; i < count; ++i) {
    if (pids[i] == pid) return true;
  }
  return false;
}

// Reaps every child that has ended. False when no child is left at all.
bool reap_ended_children() noexcept {
  for (;;) {
    int status = 0;
    const pid_t reaped = ::waitpid(-1, &status, WNOHANG);
    if (reaped > 0) continue;
    if (reaped == 0) return true;
    if (errno != EINTR) return false;  // ECHILD
  }
}

}  // namespace

void adopt_orphaned_descendants() noexcept {
#if defined(__linux__)
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
#endif
}

void wait_for_group_members(pid_t group) noexcept {
  // Looked at every 10 ms rather than waited for in one blocking wait: a
  // member that leaves the group (setsid) while it is waited for would keep
  // that wait blocked until it ends, and it is to be ended, not waited for.
  for (;;) {
    bool running = false;
    if (!reap_member(group, false, &running)) break;
    if (running) pause_briefly();
  }
  end_stray_descendants(SIGTERM);
}

void end_stray_descendants(int signal_number) noexcept {
  // The signal first, to each child as it is found (also one adopted while
  // the others end), and kGroupGraceMilliseconds to act on it.
  pid_t signalled[kChildrenPerLook];
  int signalled_count = 0;
  pid_t children[kChildrenPerLook];
  const long deadline = milliseconds_now() + kGroupGraceMilliseconds;
  for (;;) {
    if (!reap_ended_children()) return;
    const int count = list_children(children, kChildrenPerLook);
    if (count < 0) return;  // no list to find them by: nothing more can be done
    for (int i = 0; i < count; ++i) {
      if (signalled_count < kChildrenPerLook && !in(signalled, signalled_count, children[i])) {
        signal_stray(children[i], signal_number);
        signalled[signalled_count++] = children[i];
      }
    }
    if (milliseconds_now() >= deadline) break;
    pause_briefly();
  }
  // Then SIGKILL to each child found, until none is left. A child not yet in
  // the list (adopted a moment ago) shows in the next look; a bounded number
  // of looks that find none while waitpid still sees children ends the loop.
  int empty_looks = 0;
  while (reap_ended_children()) {
    const int count = list_children(children, kChildrenPerLook);
    if (count <= 0) {
      if (count < 0 || ++empty_looks > 100) return;
      pause_briefly();
      continue;
    }
    empty_looks = 0;
    for (int i = 0; i < count; ++i) signal_stray(children[i], SIGKILL);
    int status = 0;
    while (::waitpid(-1, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

namespace {

// end_child_group without the strays: the leader, then the group's members.
void end_group_members(pid_t leader, int signal_number) noexcept {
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
  bool running = false;
  while (reap_member(leader, true, &running)) {
  }
}

}  // namespace

void end_child_group(pid_t leader, int signal_number) noexcept {
  end_group_members(leader, signal_number);
  // Helpers that left the group (setsid) and were adopted by this process
  // when their parent ended: the signal too, the same grace, then SIGKILL.
  end_stray_descendants(signal_number);
}

}  // namespace velko
