// Outputs on a shared machine, where others may change a folder while a run
// works in it: the file written is the one checked (a name swapped for a link
// meanwhile is refused, nothing written through it), a lock that cannot be
// taken stops the update unless the user accepts the risk, a loop of links is
// refused before any question or run of "width", a folder on the way swapped
// during the run does not lead the output elsewhere, and a file reached
// through a link in a folder where no file can be made is written in place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fault_run.h"
#include "fixtures.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

const std::string kOldList = "old observed list\n";
const std::string kOldLog = "old deletion log\n";
const std::string kVictim = "a file the run must not touch\n";
constexpr uid_t kNobody = 65534;

bool have_strace() { return std::system("command -v strace >/dev/null 2>&1") == 0; }

void write_star(const Scratch& dir) {
  write_file(dir / "params.dat", params_text());
  // 330 lines of ten measurements: with a threshold of 150 mA the deletion
  // log gets about 28 kB, more than a small pipe holds.
  write_file(dir / "HD.wdt", wdt_text(330, 10));
  write_file(dir / "HD.obs", kOldList);
  write_file(dir / "HD.del", kOldLog);
}

RunSetup under_strace(RunSetup run, const std::vector<std::string>& injections) {
  run.args.insert(run.args.begin(), run.program);
  std::vector<std::string> tracing = {"-f", "-o", "/dev/null"};
  for (const std::string& injection : injections) {
    tracing.push_back("-e");
    tracing.push_back("inject=" + injection);
  }
  run.args.insert(run.args.begin(), tracing.begin(), tracing.end());
  run.program = "/usr/bin/strace";
  run.env["ASAN_OPTIONS"] = "detect_leaks=0";  // the leak checker cannot work under a tracer
  return run;
}

bool mentions(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// ---- the name swapped between the check and the commit ----------------------

// The run is held between its check of HD.obs and its commit without a timer:
// HD.del is a FIFO whose pipe holds 4 kB, and the run writes its log (about
// 28 kB, written before anything is put in place) into it. Once the first
// bytes arrive the run has made its check and waits for the test to read; the
// test swaps HD.obs meanwhile, then reads the rest, and the run goes on.
struct SwapCase {
  const char* what;
  std::function<void(const Scratch&)> prepare;  // HD.obs before the run
  const char* report;                           // what the report must say
};

TEST(CheckedTargets, ANameSwappedForALinkAfterTheCheckIsRefused) {
  const SwapCase cases[] = {
      {"hard-linked list (copied into the old file)",
       [](const Scratch& dir) { fs::create_hard_link(dir / "HD.obs", dir / "HD-copy.obs"); },
       "HD.obs was replaced by another file or a link after it was checked"},
      {"list of one link (exchanged with the new file)", [](const Scratch&) {},
       "HD.obs was replaced by another file or a link after it was checked"},
      {"no list yet (the new file renamed to the name)",
       [](const Scratch& dir) { fs::remove(dir / "HD.obs"); },
       "HD.obs was replaced by another file or a link after it was checked"},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Scratch elsewhere;
    write_star(dir);
    c.prepare(dir);
    const std::string victim = elsewhere / "victim";
    write_file(victim, kVictim);
    fs::remove(dir / "HD.del");
    ASSERT_EQ(::mkfifo((dir / "HD.del").c_str(), 0666), 0);
    const int pipe_end = ::open((dir / "HD.del").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(pipe_end, 0);
    ASSERT_GT(::fcntl(pipe_end, F_SETPIPE_SZ, 4096), 0);

    RunOutcome outcome;
    std::thread run([&] { outcome = run_program(threshold_update_run(dir.path(), "150")); });
    pollfd first{pipe_end, POLLIN, 0};
    ASSERT_EQ(::poll(&first, 1, 60000), 1) << "the run wrote nothing to its log";
    // The attacker's move: the name now leads to the victim.
    fs::create_symlink(victim, dir / ".swap");
    fs::rename(dir / ".swap", dir / "HD.obs");
    std::string log;
    for (;;) {
      pollfd more{pipe_end, POLLIN, 0};
      ::poll(&more, 1, 60000);
      char chunk[4096];
      const ssize_t got = ::read(pipe_end, chunk, sizeof chunk);
      if (got > 0)
        log.append(chunk, static_cast<std::size_t>(got));
      else if (got == 0 || errno != EAGAIN)
        break;
    }
    run.join();
    ::close(pipe_end);

    EXPECT_EQ(outcome.status, 2) << outcome.err;
    EXPECT_TRUE(mentions(outcome.err, "unit 13, file HD.obs")) << outcome.err;
    EXPECT_TRUE(mentions(outcome.err, c.report)) << outcome.err;
    EXPECT_FALSE(mentions(outcome.out, "file update finished")) << outcome.out;
    EXPECT_EQ(read_file(victim), kVictim);
    EXPECT_TRUE(fs::is_symlink(dir / "HD.obs"));
    if (fs::exists(dir / "HD-copy.obs")) {
      EXPECT_EQ(read_file(dir / "HD-copy.obs"), kOldList);
    }
    EXPECT_GT(log.size(), 4096u);
    for (const std::string& name : list_dir(dir.path()))
      EXPECT_FALSE(mentions(name, ".obs.")) << "left " << name;
  }
}

// ---- a folder on the way swapped while the run works ----------------------

// wavepick with OUTPUT in a folder of another user's folder: while "width"
// runs, that user moves the folder away and puts a link to a third folder in
// its place. The moment is held without a timer: the stand-in for "width"
// makes the swap itself before it hands over its result. The result goes to
// the folder OUTPUT led to at the start; the third folder is not touched.
struct MiddleSwapCase {
  const char* what;
  bool old_result;  // ALICE/out/fe1.sel holds a result before the run
  bool linked;      // OUTPUT is a link in the working directory to ALICE/out/fe1.sel
};

TEST(CheckedTargets, AMiddleFolderSwappedWhileWidthRunsChangesNothing) {
  const MiddleSwapCase cases[] = {
      {"a new result", false, false},
      {"a result replaced", true, false},
      {"a result reached through a link", true, true},
  };
  for (const MiddleSwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Scratch victim;
    fs::create_directories(dir / "velko/kbgfdos");
    write_file(dir / "velko/kbgfdos/GF0500.10", gf_text(5));
    write_file(dir / "model.dat", model_text());
    write_file(dir / "ready.csv", results_text(5));
    fs::create_directories(dir / "ALICE/out");
    if (c.old_result) write_file(dir / "ALICE/out/fe1.sel", "old result\n");
    write_file(victim / "fe1.sel", kVictim);
    fs::create_directories(dir / "bin");
    write_file(dir / "bin/width", "#!/bin/sh\nmv ALICE/out ALICE/out.old && ln -s " +
                                      victim.path() +
                                      " ALICE/out && exec mv ready.csv ewtemp.csv\n");
    ::chmod((dir / "bin/width").c_str(), 0755);
    std::string output = "ALICE/out/fe1.sel";
    if (c.linked) {
      fs::create_symlink(output, dir / "fe1.sel");
      output = "fe1.sel";
    }
    RunSetup run;
    run.program = wavepick_path();
    run.args = {"4900", "5000", "26.00", "model.dat", "1.5", "7.5", "10.0", output};
    run.dir = dir.path();
    run.env = {{"VELKO", dir / "velko"}, {"PATH", dir / "bin" + ":/usr/bin:/bin"}};
    const RunOutcome outcome = run_program(run);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_TRUE(fs::is_symlink(dir / "ALICE/out")) << "width did not swap the folder";
    EXPECT_EQ(read_file(victim / "fe1.sel"), kVictim);
    EXPECT_EQ(list_dir(victim.path()), std::vector<std::string>{"fe1.sel"});
    const std::optional<std::string> result = read_file(dir / "ALICE/out.old/fe1.sel");
    ASSERT_TRUE(result.has_value());
    EXPECT_NE(*result, "old result\n");
    EXPECT_FALSE(result->empty());
  }
}

// ---- a lock that cannot be taken ---------------------------------------------

struct LockCase {
  const char* what;
  bool interactive;        // the update of modes w and c (else mode i)
  bool no_lock_accepted;   // IRONSIFT_NO_LOCK=1
  bool unreadable_folder;  // a 0333 folder, run as nobody (else ENOLCK injected)
  int status;
  const char* message;
};

TEST(CheckedTargets, ALockThatCannotBeTakenStopsTheUpdate) {
  std::string reason;
  const bool can_deny = can_deny_access(reason);
  const LockCase cases[] = {
      {"mode i, no lock service (ENOLCK)", false, false, false, 1,
       "ironsift: cannot lock the current directory (No locks available) for the update"},
      {"modes w/c, no lock service (ENOLCK)", true, false, false, 1,
       "ironsift: cannot lock the current directory (No locks available) for the update"},
      {"mode i, no lock service, IRONSIFT_NO_LOCK=1", false, true, false, 0,
       "Warning: the current directory (No locks available) cannot be locked for the update"},
      {"modes w/c, no lock service, IRONSIFT_NO_LOCK=1", true, true, false, 0,
       "Warning: the current directory (No locks available) cannot be locked for the update"},
      {"mode i, a folder that may not be read (0333), as nobody", false, false, true, 1,
       "ironsift: cannot lock the current directory (Permission denied) for the update"},
  };
  for (const LockCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unreadable_folder ? !can_deny : !have_strace()) {
      std::printf("skipped \"%s\": %s\n", c.what,
                  c.unreadable_folder ? reason.c_str() : "no strace");
      continue;
    }
    Scratch dir;
    write_star(dir);
    std::string abd;
    for (int line = 1; line <= 20; ++line) abd += abd_record(line, "26.00", 20.0 + line, 7.5);
    write_file(dir / "HD.abd", abd);
    RunSetup run = threshold_update_run(dir.path(), "150");
    if (c.interactive) {
      run.program = update_driver_path();
      run.args = {"HD", "3,4"};
      run.input = "g\n";
    }
    if (c.no_lock_accepted) run.env["IRONSIFT_NO_LOCK"] = "1";
    if (c.unreadable_folder) {
      if (::geteuid() == 0) {
        ::chown((dir / "HD.obs").c_str(), kNobody, kNobody);
        ::chown((dir / "HD.del").c_str(), kNobody, kNobody);
      }
      ::chmod(dir.path().c_str(), 0333);
      run.as_other_user = true;
    } else {
      run = under_strace(run, {"flock:error=ENOLCK"});
    }
    const RunOutcome outcome = run_program(run);
    ::chmod(dir.path().c_str(), 0777);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    EXPECT_TRUE(mentions(outcome.err, c.message)) << outcome.err;
    const bool updated = c.status == 0;
    EXPECT_EQ(read_file(dir / "HD.obs") == kOldList, !updated);
    EXPECT_EQ(read_file(dir / "HD.del") == kOldLog, !updated);
    if (!updated) {
      EXPECT_TRUE(mentions(outcome.err,
                           "Nothing was changed. To update without the lock, at your own risk, "
                           "set IRONSIFT_NO_LOCK=1."))
          << outcome.err;
      EXPECT_FALSE(mentions(outcome.out, "file update finished")) << outcome.out;
    }
  }
}

// ---- loops of links and links that cannot be read --------------------------

// Each output name made a loop (ln -sf NAME NAME), or a link into a folder
// the user may not enter: refused before the threshold is asked, or before
// "width" is run, with the report naming that output.
struct LoopCase {
  const char* what;
  bool wavepick;
  std::string name;
  int unit;
  bool unreadable;  // a link into a folder of root's (0700), run as nobody
};

TEST(CheckedTargets, LinkLoopsAreRefusedBeforeAnythingIsAskedOrRun) {
  std::string reason;
  const bool can_deny = can_deny_access(reason);
  const LoopCase cases[] = {
      {"ironsift .obs", false, "HD.obs", 13, false},
      {"ironsift .del", false, "HD.del", 14, false},
      {"ironsift .obs through a folder that may not be entered", false, "HD.obs", 13, true},
      {"wavepick OUTPUT", true, "picked.out", 17, false},
      {"wavepick lines.tmp", true, "lines.tmp", 12, false},
      {"wavepick winput.in", true, "winput.in", 14, false},
      {"wavepick widfiles.lst", true, "widfiles.lst", 15, false},
      {"wavepick OUTPUT through a folder that may not be entered", true, "picked.out", 17, true},
  };
  for (const LoopCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.unreadable && !can_deny) {
      std::printf("skipped \"%s\": %s\n", c.what, reason.c_str());
      continue;
    }
    Scratch dir;
    RunSetup run;
    if (c.wavepick) {
      fs::create_directories(dir / "velko/kbgfdos");
      write_file(dir / "velko/kbgfdos/GF0500.10", gf_text(5));
      write_file(dir / "model.dat", model_text());
      write_file(dir / "ready.csv", results_text(5));
      const std::string bin = install_moving_width(dir.path());
      run.program = wavepick_path();
      run.args = {"4900", "5000", "26.00", "model.dat", "1.5", "7.5", "10.0", "picked.out"};
      run.dir = dir.path();
      run.env = {{"VELKO", dir / "velko"}, {"PATH", bin + ":/usr/bin:/bin"}};
    } else {
      write_star(dir);
      fs::remove(dir / c.name);
      run = threshold_update_run(dir.path(), "150");
    }
    if (c.unreadable) {
      fs::create_directory(dir / "private");
      write_file(dir / ("private/" + c.name), kOldList);
      ::chmod((dir / "private").c_str(), 0700);
      fs::remove(dir / c.name);
      fs::create_symlink("private/" + c.name, dir / c.name);
      ::chmod(dir.path().c_str(), 0777);
      run.as_other_user = true;
    } else {
      fs::create_symlink(c.name, dir / c.name);
    }
    const RunOutcome outcome = run_program(run);
    EXPECT_EQ(outcome.status, 2) << outcome.err;
    const std::string head =
        std::string(c.unreadable ? "permission to access file denied" : "open failure") +
        ", unit " + std::to_string(c.unit) + ", file " + c.name;
    EXPECT_TRUE(mentions(outcome.err, head)) << outcome.err;
    EXPECT_TRUE(mentions(outcome.err,
                         c.unreadable ? "Permission denied" : "Too many levels of symbolic links"))
        << outcome.err;
    EXPECT_TRUE(mentions(outcome.err, "nothing was written")) << outcome.err;
    if (c.wavepick) {
      EXPECT_TRUE(fs::exists(dir / "ready.csv")) << "width ran";
      if (c.name != "lines.tmp") {
        EXPECT_FALSE(fs::exists(dir / "lines.tmp"));
      }
    } else {
      EXPECT_FALSE(mentions(outcome.out, "ewcrt?")) << outcome.out;
    }
    EXPECT_TRUE(fs::is_symlink(dir / c.name));
  }
}

// ---- a linked file in a folder where no file can be made --------------------

// As nobody: HD.obs (and HD.del) are links to files of mode 0666 in a folder
// of root's (0755). No new file can be made beside them, but they can be
// written: they are written in place, and stay the same files.
struct InPlaceCase {
  const char* what;
  bool log_linked_too;
  mode_t list_mode;
  int status;
};

TEST(CheckedTargets, ALinkedFileWhereNoFileCanBeMadeIsWrittenInPlace) {
  std::string reason;
  if (!can_deny_access(reason) || ::geteuid() != 0)
    GTEST_SKIP() << "needs root and nobody: " << reason;
  // The new files of the same update in a plain folder.
  Scratch plain;
  write_star(plain);
  ASSERT_EQ(run_program(threshold_update_run(plain.path(), "150")).status, 0);
  const std::string new_list = *read_file(plain / "HD.obs");
  const std::string new_log = *read_file(plain / "HD.del");

  const InPlaceCase cases[] = {
      {"the list linked", false, 0666, 0},
      {"the list and the log linked", true, 0666, 0},
      {"the list linked, but read-only for nobody (0644): refused", false, 0644, 2},
  };
  for (const InPlaceCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    Scratch shared;  // root's, 0755
    write_star(dir);
    ::chmod(shared.path().c_str(), 0755);
    write_file(shared / "HD.obs", kOldList);
    ::chmod((shared / "HD.obs").c_str(), c.list_mode);
    fs::remove(dir / "HD.obs");
    fs::create_symlink(shared / "HD.obs", dir / "HD.obs");
    if (c.log_linked_too) {
      write_file(shared / "HD.del", kOldLog);
      ::chmod((shared / "HD.del").c_str(), 0666);
      fs::remove(dir / "HD.del");
      fs::create_symlink(shared / "HD.del", dir / "HD.del");
    }
    ::chown((dir / "HD.del").c_str(), kNobody, kNobody);
    ::chmod(dir.path().c_str(), 0777);
    struct stat before {};
    ::stat((shared / "HD.obs").c_str(), &before);
    RunSetup run = threshold_update_run(dir.path(), "150");
    run.as_other_user = true;
    const RunOutcome outcome = run_program(run);
    EXPECT_EQ(outcome.status, c.status) << outcome.err;
    struct stat after {};
    ::stat((shared / "HD.obs").c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, 0u);
    EXPECT_TRUE(fs::is_symlink(dir / "HD.obs"));
    if (c.status == 0) {
      EXPECT_EQ(read_file(shared / "HD.obs"), new_list);
      EXPECT_EQ(read_file(c.log_linked_too ? shared / "HD.del" : dir / "HD.del"), new_log);
    } else {
      EXPECT_TRUE(mentions(outcome.err, "permission to access file denied, unit 13, file HD.obs"))
          << outcome.err;
      EXPECT_EQ(read_file(shared / "HD.obs"), kOldList);
      EXPECT_EQ(read_file(dir / "HD.del"), kOldLog);
    }
    EXPECT_EQ(list_dir(shared.path()).size(), c.log_linked_too ? 2u : 1u);
  }
}

}  // namespace
}  // namespace faults
