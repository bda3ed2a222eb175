// A "width" that is a script starting programs of its own: wavepick runs it in
// a process group of its own and answers for the whole group. An ending
// signal ends every member and nothing writes into the directory after
// wavepick has ended; a run killed outright (SIGKILL) leaves the directory
// lock with what it started, so the next run waits for it; members that
// outlive a width that ended normally are waited for before its results are
// read. Everything here is real processes; readiness comes through FIFOs and
// process states from /proc, never from a sleep.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "wavepick_run.h"

extern char** environ;

namespace wavepick_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kWaiting =
    "wavepick: another wavepick run is working in this directory; waiting for it to end\n";

// From /proc/PID/stat: the command name, state and process group.
struct ProcessState {
  bool exists = false;
  std::string name;
  char state = '?';
  pid_t pgrp = 0;
};

ProcessState process_state(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  ProcessState result;
  if (!std::getline(stat, line)) return result;
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return result;
  result.name = line.substr(open + 1, close - open - 1);
  std::istringstream rest(line.substr(close + 2));
  long ppid = 0, pgrp = 0;
  rest >> result.state >> ppid >> pgrp;
  result.exists = true;
  result.pgrp = static_cast<pid_t>(pgrp);
  return result;
}

// Every process (zombies included) in process group pgrp.
std::vector<pid_t> group_members(pid_t pgrp) {
  std::vector<pid_t> members;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return members;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const ProcessState state = process_state(static_cast<pid_t>(pid));
    if (state.exists && state.pgrp == pgrp) members.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return members;
}

// The members of group pgrp that have not ended. After wavepick was killed,
// what it left is reaped by whoever adopted it, maybe late: zombies do not
// count there.
std::vector<pid_t> running_members(pid_t pgrp);

// True until the process has ended (a zombie not yet reaped counts as ended).
bool running(pid_t pid) {
  const ProcessState state = process_state(pid);
  return state.exists && state.state != 'Z';
}

std::vector<pid_t> running_members(pid_t pgrp) {
  std::vector<pid_t> members;
  for (const pid_t pid : group_members(pgrp)) {
    if (running(pid)) members.push_back(pid);
  }
  return members;
}

// Polls cond every 10 ms until it holds or 20 s have passed.
template <typename Cond>
bool eventually(Cond cond) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!cond()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

pid_t pid_in(const fs::path& path) {
  long pid = 0;
  std::ifstream(path) >> pid;
  return static_cast<pid_t>(pid);
}

// A FIFO that the test holds open at both ends: scripts open it without
// blocking, and the test reads what they write to it or writes a line that a
// script's read waits for.
class Fifo {
 public:
  explicit Fifo(fs::path path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) == 0)
      fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~Fifo() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  bool ok() const { return fd_ >= 0; }

  // The next line written to the FIFO (without its newline); empty after 20 s.
  std::string read_line() {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    for (;;) {
      const std::size_t newline = pending_.find('\n');
      if (newline != std::string::npos) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return {};
      pollfd pfd{fd_, POLLIN, 0};
      if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[256];
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) pending_.append(buffer, static_cast<std::size_t>(got));
    }
  }
  void write_line(const std::string& line) {
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

 private:
  fs::path path_;
  int fd_ = -1;
  std::string pending_;
};

// Processes and process groups a case started, ended by their ids when the
// case ends, so that a failing case leaves nothing behind.
struct Leftovers {
  std::set<pid_t> pids;
  std::set<pid_t> groups;
  ~Leftovers() {
    for (const pid_t group : groups) {
      if (group > 0 && !group_members(group).empty()) ::kill(-group, SIGKILL);
    }
    for (const pid_t pid : pids) {
      if (pid > 0 && running(pid)) ::kill(pid, SIGKILL);
    }
  }
};

class WidthGroup : public WavepickRun {
 protected:
  void SetUp() override {
    WavepickRun::SetUp();
    write_gf("GF0510.10",
             {gf_record(501.0, 1.0, "26.00", 0, 100), gf_record(502.0, 1.0, "26.00", 0, 100)});
    write_work_file("plain.mod", "TEFF   5750.  GRAVITY 4.44000 LTE\n");
    write_work_file("out.sel", "selection of an earlier run\n");
    environment_["WRAP_DIR"] = root_.string();
    environment_["STANDIN_WIDTH"] = (fs::path(WAVEPICK_STANDIN_DIR) / "width").string();
  }

  // Puts a shell script "width" on PATH with this body. It finds the test's
  // FIFOs and files through $WRAP_DIR and the stand-in through $STANDIN_WIDTH.
  void wrapped_width(const std::string& body) {
    fs::remove(bin_ / "width");
    std::ofstream script(bin_ / "width");
    script << "#!/bin/sh\necho $$ > \"$WRAP_DIR/width.pid\"\n" << body;
    script.close();
    fs::permissions(bin_ / "width", fs::perms::owner_all);
  }

  StartedProgram start_run() {
    return start({"5000.5", "5099", "26", "plain.mod", "1", "7.5", "0", "out.sel"});
  }

  fs::path wrap(const std::string& name) const { return root_ / name; }
};

// The background step of a wrapped width: tells the test it runs, sleeps
// long, and would then write a result file that no run asked for.
std::string background_step(bool ignores_signals) {
  std::string step = "sh -c '";
  if (ignores_signals) step += "trap \"\" TERM HUP INT QUIT; ";
  step +=
      "echo $$ > \"$WRAP_DIR/step.pid\"; echo ready > \"$WRAP_DIR/ready.fifo\"; "
      "sleep 60; echo late > ewtemp.csv' &\nwait\n";
  return step;
}

// A width that ignores the ending signal altogether (and so does everything it
// starts, as an ignored signal is inherited): wavepick gives it its time to
// clean up, then ends the whole group with SIGKILL and ends by the signal,
// instead of waiting for ever with every further signal held.
TEST_F(WidthGroup, AWidthThatIgnoresTheSignalIsKilledAfterItsGrace) {
  Fifo ready(wrap("ready.fifo"));
  ASSERT_TRUE(ready.ok());
  wrapped_width(
      "trap '' TERM\necho ready > \"$WRAP_DIR/ready.fifo\"\nsleep 60\necho late > ewtemp.csv\n");
  fs::remove(wrap("width.pid"));
  Leftovers leftovers;
  const StartedProgram run = start_run();
  ASSERT_EQ(ready.read_line(), "ready") << "width never started";
  const pid_t width = pid_in(wrap("width.pid"));
  leftovers.pids = {run.pid, width};
  leftovers.groups = {width};
  ASSERT_GT(width, 0);
  ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
  const RunOutcome output = finish(run);
  EXPECT_EQ(output.exit_status_or_128_plus_signal(), 128 + SIGTERM) << output.err;
  EXPECT_EQ(group_members(width), std::vector<pid_t>{});
  EXPECT_FALSE(work_file_exists("ewtemp.csv"));
  EXPECT_EQ(read_work_file("out.sel"), "selection of an earlier run\n");
}

// Signals sent to wavepick (kill, a batch system, a closed terminal) while a
// wrapped width's background step runs: wavepick passes the signal on to the
// whole group, waits for width, gives a step that survives it one second and
// then kills it. Afterwards no process of the group is left, so nothing can
// write ewtemp.csv after wavepick has ended; the earlier selection stays. The
// last rows stop the group first: stopped members are continued. (A step
// started with "&" by a shell without job control ignores SIGINT from the
// start, so with SIGINT it is always the grace and SIGKILL that end it.)
TEST_F(WidthGroup, AnEndingSignalEndsEveryProgramWidthStarted) {
  Fifo ready(wrap("ready.fifo"));
  ASSERT_TRUE(ready.ok());
  struct Case {
    int signal_number;
    bool step_ignores_signals;
    bool group_stopped;
  };
  const Case cases[] = {
      {SIGTERM, false, false}, {SIGHUP, false, false}, {SIGINT, false, false},
      {SIGTERM, true, false},  {SIGHUP, true, false},  {SIGINT, true, false},
      {SIGTERM, false, true},  {SIGHUP, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.signal_number)) +
                 (c.step_ignores_signals ? ", step ignores it" : ", step ends on it") +
                 (c.group_stopped ? ", group stopped" : ""));
    wrapped_width(background_step(c.step_ignores_signals));
    fs::remove(wrap("width.pid"));
    fs::remove(wrap("step.pid"));
    Leftovers leftovers;
    const StartedProgram run = start_run();
    ASSERT_EQ(ready.read_line(), "ready") << "the background step never started";
    const pid_t width = pid_in(wrap("width.pid"));
    const pid_t step = pid_in(wrap("step.pid"));
    leftovers.pids = {run.pid, width, step};
    leftovers.groups = {width};
    ASSERT_GT(width, 0);
    ASSERT_GT(step, 0);
    // width leads a group of its own, its step is in it, wavepick is not.
    ASSERT_EQ(process_state(width).pgrp, width);
    ASSERT_EQ(process_state(step).pgrp, width);
    ASSERT_NE(process_state(run.pid).pgrp, width);
    if (c.group_stopped) {
      // Stopped once the step's sleep runs: a shell stopped while it starts
      // a program (vfork) would wait for it in state D, not T.
      const auto sleep_runs = [&] {
        for (const pid_t member : group_members(width)) {
          if (process_state(member).name == "sleep") return true;
        }
        return false;
      };
      ASSERT_TRUE(eventually(sleep_runs));
      ASSERT_EQ(::kill(-width, SIGSTOP), 0);
      const auto all_stopped = [&] {
        for (const pid_t member : group_members(width)) {
          if (process_state(member).state != 'T') return false;
        }
        return true;
      };
      ASSERT_TRUE(eventually(all_stopped)) << ::testing::PrintToString(group_members(width));
    }

    ASSERT_EQ(::kill(run.pid, c.signal_number), 0);
    const RunOutcome output = finish(run);
    EXPECT_EQ(output.exit_status_or_128_plus_signal(), 128 + c.signal_number) << output.err;
    // wavepick has ended: what is not gone now could still write later.
    EXPECT_EQ(group_members(width), std::vector<pid_t>{});
    EXPECT_FALSE(work_file_exists("ewtemp.csv"));
    EXPECT_EQ(read_work_file("out.sel"), "selection of an earlier run\n");
  }
}

// Ctrl-C and Ctrl-\ typed at the terminal: width's group is not the
// terminal's foreground group, so the key reaches wavepick alone, which
// passes the signal on to the group and ends by it.
TEST_F(WidthGroup, AKeyTypedAtTheTerminalEndsTheRunAndWhatWidthStarted) {
  Fifo ready(wrap("ready.fifo"));
  ASSERT_TRUE(ready.ok());
  wrapped_width(background_step(true));
  struct Case {
    char key;
    int signal_number;
  };
  for (const Case c : {Case{'\x03', SIGINT}, Case{'\x1c', SIGQUIT}}) {
    SCOPED_TRACE(strsignal(c.signal_number));
    fs::remove(wrap("width.pid"));
    fs::remove(wrap("step.pid"));
    Leftovers leftovers;
    std::vector<std::string> environment = {"PATH=" + bin_.string() + ":/usr/bin:/bin",
                                            "VELKO=" + velko_.string()};
    for (const auto& [name, value] : environment_) environment.push_back(name + "=" + value);
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      std::vector<char*> envp;
      for (std::string& e : environment) envp.push_back(e.data());
      envp.push_back(nullptr);
      if (::chdir(work_.c_str()) != 0) ::_exit(126);
      ::execle(WAVEPICK_EXECUTABLE, WAVEPICK_EXECUTABLE, "5000.5", "5099", "26", "plain.mod", "1",
               "7.5", "0", "out.sel", static_cast<char*>(nullptr), envp.data());
      ::_exit(127);
    }
    leftovers.pids.insert(pid);
    ASSERT_EQ(ready.read_line(), "ready") << "the background step never started";
    const pid_t width = pid_in(wrap("width.pid"));
    leftovers.pids.insert(width);
    leftovers.pids.insert(pid_in(wrap("step.pid")));
    leftovers.groups.insert(width);
    EXPECT_EQ(::tcgetpgrp(master), pid) << "wavepick is not the terminal's foreground group";
    ASSERT_EQ(::write(master, &c.key, 1), 1);
    // Read what the terminal shows until wavepick has ended, so that its
    // writes never wait for a full terminal buffer.
    int status = 0;
    pid_t ended = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
      pollfd pfd{master, POLLIN, 0};
      char buffer[256];
      if (::poll(&pfd, 1, 10) > 0 && ::read(master, buffer, sizeof buffer) <= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    ::close(master);
    ASSERT_EQ(ended, pid) << "wavepick did not end";
    leftovers.pids.erase(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << status;
    EXPECT_EQ(group_members(width), std::vector<pid_t>{});
    EXPECT_FALSE(work_file_exists("ewtemp.csv"));
    EXPECT_EQ(read_work_file("out.sel"), "selection of an earlier run\n");
  }
}

// wavepick killed outright (SIGKILL cannot be caught or passed on): what its
// width left running keeps the directory lock, because it inherited the
// lock's descriptor, so a new run in the directory waits until it has ended
// and never meets its late writes. The rows leave width itself, or only a
// background step of width (width killed too).
TEST_F(WidthGroup, AfterSIGKILLTheNextRunWaitsForWhatWidthLeftRunning) {
  Fifo ready(wrap("ready.fifo"));
  Fifo release(wrap("release.fifo"));
  ASSERT_TRUE(ready.ok() && release.ok());
  // With WRAP_HOLD set, the work waits for a line on release.fifo and then
  // writes results no later run asked for; otherwise the stand-in does the
  // run's work. order.log shows which ran when.
  wrapped_width(
      "hold() {\n"
      "  echo ready > \"$WRAP_DIR/ready.fifo\"\n"
      "  read go < \"$WRAP_DIR/release.fifo\"\n"
      "  echo '1,26.00,5555.000,0.000,1.000,8.10,-5.20,-7.30,0,9.99,9.99,999.9,0' > ewtemp.csv\n"
      "  echo held width done >> \"$WRAP_DIR/order.log\"\n"
      "}\n"
      "case \"$WRAP_HOLD\" in\n"
      "  width) hold; exit 0 ;;\n"
      "  step) hold & wait; exit 0 ;;\n"
      "esac\n"
      "echo next width started >> \"$WRAP_DIR/order.log\"\n"
      "exec \"$STANDIN_WIDTH\"\n");
  for (const std::string left : {"width", "step"}) {
    SCOPED_TRACE("left running: " + left);
    fs::remove(wrap("order.log"));
    Leftovers leftovers;
    environment_["WRAP_HOLD"] = left;
    const StartedProgram first = start_run();
    ASSERT_EQ(ready.read_line(), "ready") << "the first run's width never started";
    const pid_t width = pid_in(wrap("width.pid"));
    leftovers.pids = {width};
    leftovers.groups = {width};
    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    EXPECT_EQ(finish(first).exit_status_or_128_plus_signal(), 128 + SIGKILL);
    if (left == "step") {
      ASSERT_EQ(::kill(width, SIGKILL), 0);
      ASSERT_TRUE(eventually([&] { return !running(width); }));
    }
    ASSERT_FALSE(running_members(width).empty()) << "nothing was left running";

    // The first run is gone; the lock is still held, by what it left.
    const int directory = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    EXPECT_NE(::flock(directory, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    ::close(directory);

    environment_.erase("WRAP_HOLD");
    const StartedProgram next = start_run();
    leftovers.pids.insert(next.pid);
    const bool told =
        eventually([&] { return file_text(next.err_path) == kWaiting || !running(next.pid); });
    EXPECT_TRUE(told);
    EXPECT_EQ(file_text(next.err_path), kWaiting) << "the next run did not wait";
    EXPECT_EQ(file_text(wrap("order.log")), "") << "the next run's width ran too early";

    release.write_line("go");
    const RunOutcome output = finish(next);
    leftovers.pids.erase(next.pid);
    EXPECT_EQ(output.status, 0) << output.err;
    EXPECT_EQ(output.err, kWaiting);
    EXPECT_EQ(file_text(wrap("order.log")), "held width done\nnext width started\n");
    // The selection is the next run's own: two lines from the stand-in, not
    // the left-over width's one line at 5555 Å.
    const std::vector<std::string> selected = work_records("out.sel");
    ASSERT_EQ(selected.size(), 2u) << read_work_file("out.sel");
    EXPECT_EQ(selected[0].substr(6, 9), " 5010.000");
    EXPECT_EQ(selected[1].substr(6, 9), " 5020.000");
    EXPECT_EQ(running_members(width), std::vector<pid_t>{});
    write_work_file("out.sel", "selection of an earlier run\n");
  }
}

// A width that exits at once and leaves its real work to a background step:
// its results are complete only when the step has ended, so wavepick waits
// for every member of the group before it reads ewtemp.csv.
TEST_F(WidthGroup, MembersThatOutliveANormalEndAreWaitedFor) {
  Fifo release(wrap("release.fifo"));
  ASSERT_TRUE(release.ok());
  wrapped_width("(read go < \"$WRAP_DIR/release.fifo\"; exec \"$STANDIN_WIDTH\") &\nexit 0\n");
  fs::remove(wrap("width.pid"));
  Leftovers leftovers;
  const StartedProgram run = start_run();
  leftovers.pids.insert(run.pid);
  ASSERT_TRUE(eventually([&] { return pid_in(wrap("width.pid")) > 0; }));
  const pid_t width = pid_in(wrap("width.pid"));
  // width has ended and wavepick has reaped it; the step still waits.
  ASSERT_TRUE(eventually([&] { return !process_state(width).exists; }));
  EXPECT_TRUE(running(run.pid));
  release.write_line("go");
  const RunOutcome output = finish(run);
  leftovers.pids.erase(run.pid);
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(output.err, "");
  EXPECT_EQ(work_records("out.sel").size(), 2u) << read_work_file("out.sel");
  EXPECT_EQ(tail(output, 3),
            (std::vector<std::string>{"n_total =   2", "nselect =   2", "ndiscard=   0"}));
}

// OUTPUT named in a folder that is swapped for a link into the line list while
// width runs, so that its path then names a gf slice: the result file was
// found and its folder held before the run began, so the selection lands in
// the folder that was checked, and the line list is never written.
TEST_F(WidthGroup, AFolderOfOutputSwappedWhileWidthRunsCannotRedirectTheResult) {
  Fifo ready(wrap("ready.fifo"));
  Fifo release(wrap("release.fifo"));
  ASSERT_TRUE(ready.ok() && release.ok());
  wrapped_width(
      "echo ready > \"$WRAP_DIR/ready.fifo\"\n"
      "read go < \"$WRAP_DIR/release.fifo\"\n"
      "exec \"$STANDIN_WIDTH\"\n");
  write_gf("GF0500.10", {gf_record(499.5, 1.0, "26.00", 0, 100)});
  const fs::path list = velko_ / "kbgfdos";
  const std::string slice_before = file_text(list / "GF0500.10");
  fs::create_directories(work_ / "alice" / "out");
  Leftovers leftovers;
  const StartedProgram run =
      start({"5000.5", "5099", "26", "plain.mod", "1", "7.5", "0", "alice/out/GF0500.10"});
  leftovers.pids.insert(run.pid);
  ASSERT_EQ(ready.read_line(), "ready") << "width never started";
  fs::rename(work_ / "alice" / "out", work_ / "alice" / "out.old");
  fs::create_directory_symlink(list, work_ / "alice" / "out");
  release.write_line("go");
  const RunOutcome output = finish(run);
  leftovers.pids.erase(run.pid);
  EXPECT_EQ(output.status, 0) << output.err;
  EXPECT_EQ(file_text(list / "GF0500.10"), slice_before);
  EXPECT_EQ(std::distance(fs::directory_iterator(list), fs::directory_iterator()), 2)
      << "a file was made in the line list";
  EXPECT_EQ(work_records("alice/out.old/GF0500.10").size(), 2u);
}

// A helper that width starts with setsid leads a session and group of its
// own, out of reach of the signals to width's group. wavepick adopts it when
// width ends and ends it too: whether the run ends normally or by a signal,
// and whether the helper keeps width's descriptors (the directory lock among
// them: the next run would wait for it) or closes them (it would write into
// the directory after wavepick had ended).
TEST_F(WidthGroup, HelpersThatLeaveTheGroupAreEndedToo) {
  struct Case {
    bool signalled;      // SIGTERM to wavepick while width runs; else a normal end
    bool helper_closes;  // the helper closes every descriptor
  };
  const Case cases[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  const std::string earlier = "selection of an earlier run\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signalled ? "SIGTERM" : "normal end") +
                 (c.helper_closes ? ", helper closes its descriptors" : ", helper keeps them"));
    standin_width();
    fs::remove(wrap("helper.pid"));
    fs::remove(work_ / "helper.out");
    environment_["VELKO_STANDIN_HELPER"] = wrap("helper.pid").string();
    if (c.helper_closes) {
      environment_["VELKO_STANDIN_HELPER_CLOSES"] = "1";
    } else {
      environment_.erase("VELKO_STANDIN_HELPER_CLOSES");
    }
    if (c.signalled) {
      environment_["VELKO_STANDIN_SLEEP"] = "60";
    } else {
      environment_.erase("VELKO_STANDIN_SLEEP");
    }
    write_work_file("out.sel", earlier);
    Leftovers leftovers;
    const StartedProgram run = start_run();
    leftovers.pids.insert(run.pid);
    ASSERT_TRUE(eventually([&] { return fs::exists(wrap("helper.pid")); }))
        << "width started no helper";
    const pid_t helper = pid_in(wrap("helper.pid"));
    ASSERT_GT(helper, 0);
    leftovers.pids.insert(helper);
    leftovers.groups.insert(helper);
    if (c.signalled) {
      ASSERT_EQ(::kill(run.pid, SIGTERM), 0);
    }
    const RunOutcome output = finish(run);
    leftovers.pids.erase(run.pid);
    EXPECT_EQ(output.exit_status_or_128_plus_signal(), c.signalled ? 128 + SIGTERM : 0)
        << output.err;
    // Reaped by wavepick: had it survived, another process would hold it now.
    EXPECT_FALSE(process_state(helper).exists) << "the helper outlived wavepick";
    const int directory = ::open(work_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    EXPECT_EQ(::flock(directory, LOCK_EX | LOCK_NB), 0) << "the directory lock is still held";
    ::close(directory);
    EXPECT_EQ(read_work_file("out.sel") == earlier, c.signalled) << read_work_file("out.sel");
    EXPECT_FALSE(work_file_exists("helper.out"));
  }
}

}  // namespace
}  // namespace wavepick_test
