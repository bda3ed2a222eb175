// ironsift's picture file (PGPLOT_DEV=FILE/png) vetted before anything is
// drawn, asked or written: a FIFO, a device or a directory in its place is
// refused at once (a FIFO is not opened, so nothing waits), also with
// --clip; a picture that cannot be written is refused without anything being
// created on the way. The picture is put in place through the folder held
// since that check, as the line lists are: links followed as for them, the
// file's mode and hard links kept, and a folder on the way or the name itself
// swapped during the run does not lead the picture elsewhere.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fault_run.h"
#include "fixtures.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

const std::string kVictim = "a file the run must not touch\n";

void write_plot_star(const Scratch& dir) {
  write_file(dir / "params.dat", params_text());
  std::string abd;
  for (int line = 1; line <= 20; ++line) abd += abd_record(line, "26.00", 20.0 + line, 7.5);
  write_file(dir / "HD.abd", abd);
}

bool is_png(const std::optional<std::string>& content) {
  return content.has_value() && content->size() > 8 && content->compare(1, 3, "PNG") == 0;
}

// ironsift HD w with PGPLOT_DEV=device in dir, standard input a pipe: `act`
// runs once the update question has been asked (the picture checked, not yet
// written), then "x" answers it. Standard input is a pipe the test answers
// through once the question shows, which the shared runner's prepared input
// cannot do.
RunOutcome run_with_a_move_at_the_question(const Scratch& dir, const std::string& device,
                                           const std::function<void()>& act) {
  int to_child[2], from_child[2];
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) return {};
  const std::string err_file = dir / "stderr.txt";
  const std::string program = ironsift_path();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(to_child[0], 0);
    ::dup2(from_child[1], 1);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(125);
    ::setenv("PGPLOT_DEV", device.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("MOD_DIR");
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    ::execl(program.c_str(), program.c_str(), "HD", "w", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(to_child[0]);
  ::close(from_child[1]);
  std::string out;
  char chunk[4096];
  ssize_t got = 0;
  while (out.find("stop -> \"x\"") == std::string::npos &&
         (got = ::read(from_child[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<std::size_t>(got));
  act();
  ::signal(SIGPIPE, SIG_IGN);  // a program that ended early is told by its status
  const ssize_t written = ::write(to_child[1], "x\n", 2);
  (void)written;
  ::close(to_child[1]);
  while ((got = ::read(from_child[0], chunk, sizeof chunk)) > 0)
    out.append(chunk, static_cast<std::size_t>(got));
  ::close(from_child[0]);
  int wait_status = 0;
  RunOutcome run;
  if (::waitpid(pid, &wait_status, 0) == pid) {
    if (WIFEXITED(wait_status)) run.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) run.signal = WTERMSIG(wait_status);
  }
  run.out = out;
  run.err = read_file(err_file).value_or("");
  fs::remove(err_file);
  return run;
}

struct PictureCase {
  const char* what;
  void (*prepare)(const Scratch& dir);  // what stands at the picture's name
  bool clip;
  const char* reason;  // in "cannot write the picture file "pic.png" (<reason>)"
};

TEST(PictureTargets, APictureFileThatCannotBeWrittenIsRefusedBeforeAnythingIsDrawn) {
  const PictureCase cases[] = {
      {"a FIFO",
       [](const Scratch& dir) { ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0666), 0); }, false,
       "is a FIFO"},
      {"a FIFO, with --clip",
       [](const Scratch& dir) { ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0666), 0); }, true,
       "is a FIFO"},
      {"a link to a FIFO",
       [](const Scratch& dir) {
         ASSERT_EQ(::mkfifo((dir / "elsewhere.fifo").c_str(), 0666), 0);
         fs::create_symlink("elsewhere.fifo", dir / "pic.png");
       },
       false, "is a FIFO"},
      {"a link to the null device",
       [](const Scratch& dir) { fs::create_symlink("/dev/null", dir / "pic.png"); }, false,
       "is a device"},
      {"a directory", [](const Scratch& dir) { fs::create_directory(dir / "pic.png"); }, false,
       "is a directory"},
      {"a dangling link into a missing folder",
       [](const Scratch& dir) { fs::create_symlink("gone/pic.png", dir / "pic.png"); }, false,
       "No such file or directory"},
      {"a loop of links",
       [](const Scratch& dir) { fs::create_symlink("pic.png", dir / "pic.png"); }, false,
       "Too many levels of symbolic links"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    write_file(dir / "params.dat", params_text());
    std::string abd;
    for (int line = 1; line <= 20; ++line) abd += abd_record(line, "26.00", 20.0 + line, 7.5);
    write_file(dir / "HD.abd", abd);
    c.prepare(dir);
    const std::vector<std::string> before = list_dir(dir.path());
    RunSetup run;
    run.program = ironsift_path();
    run.args = {"HD", "w"};
    if (c.clip) run.args.insert(run.args.end(), {"--clip", "2.5"});
    run.dir = dir.path();
    run.input = "g\n";
    run.env = {{"MOD_DIR", std::nullopt}, {"PGPLOT_DEV", "pic.png/png"}, {"DISPLAY", std::nullopt}};
    const RunOutcome outcome = run_program(run);
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    const std::string message =
        std::string("ironsift: cannot write the picture file \"pic.png\" (") + c.reason +
        "). Nothing was written.";
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("rejected: line"), std::string::npos)
        << "clipped before the refusal";
    EXPECT_EQ(list_dir(dir.path()), before) << "a file was made or removed";
    EXPECT_FALSE(fs::exists(dir / "HD.obs"));
  }
}

// Where the picture goes, the file checked being the file written.
struct PlacementCase {
  const char* what;
  std::function<void(const Scratch&)> prepare;  // before the run
  const char* picture;                          // the file that must hold the new picture
  mode_t mode;                                  // its mode afterwards
};

TEST(PictureTargets, ThePictureIsPutInPlaceAsTheLineListsAre) {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  const PlacementCase cases[] = {
      {"a new picture", [](const Scratch&) {}, "pic.png", static_cast<mode_t>(0666 & ~mask)},
      {"an old picture keeps its mode",
       [](const Scratch& dir) {
         write_file(dir / "pic.png", "old picture\n");
         ::chmod((dir / "pic.png").c_str(), 0640);
       },
       "pic.png", 0640},
      {"a dangling link: the file is made where it leads",
       [](const Scratch& dir) {
         fs::create_directory(dir / "sub");
         fs::create_symlink("sub/pic.png", dir / "pic.png");
       },
       "sub/pic.png", static_cast<mode_t>(0666 & ~mask)},
      {"a hard-linked picture stays one file",
       [](const Scratch& dir) {
         write_file(dir / "pic.png", "old picture\n");
         fs::create_hard_link(dir / "pic.png", dir / "second-name.png");
       },
       "second-name.png", static_cast<mode_t>(0666 & ~mask)},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch dir;
    write_plot_star(dir);
    c.prepare(dir);
    const RunOutcome run = run_with_a_move_at_the_question(dir, "pic.png/png", [] {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("plot written to pic.png"), std::string::npos) << run.err;
    EXPECT_TRUE(is_png(read_file(dir / c.picture))) << c.picture;
    struct stat info {};
    ASSERT_EQ(::stat((dir / c.picture).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, c.mode);
    for (const std::string& name : list_dir(dir.path()))
      EXPECT_EQ(name.find("pic.png."), std::string::npos) << "left " << name;
  }
}

// Every file device of the library: some write their file when the device
// closes, others from the moment it opens; each picture reaches its name.
TEST(PictureTargets, EachFileDeviceWritesItsPictureThroughTheHeldFolder) {
  struct DeviceCase {
    const char* device;
    const char* file;
    const char* starts_with;
  };
  const DeviceCase cases[] = {
      {"pic.png/png", "pic.png", "\x89PNG"}, {"pic.ps/ps", "pic.ps", "%!PS"},
      {"pic.pdf/pdf", "pic.pdf", "%PDF"},    {"pic.svg/svg", "pic.svg", "<?xml"},
      {"/eps", "giza.eps", "%!PS"},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.device);
    Scratch dir;
    write_plot_star(dir);
    const RunOutcome run = run_with_a_move_at_the_question(dir, c.device, [] {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(std::string("plot written to ") + c.file), std::string::npos) << run.err;
    EXPECT_EQ(read_file(dir / c.file).value_or("").rfind(c.starts_with, 0), 0u);
  }
}

// Swapped while the update question waits: the folder on the way (its owner
// moves it and puts a link to a third folder in its place), or the picture's
// own name (a link to a victim file put there).
TEST(PictureTargets, ANameOrFolderSwappedAfterTheCheckDoesNotLeadThePictureElsewhere) {
  {
    SCOPED_TRACE("the folder on the way swapped");
    Scratch dir;
    Scratch victim;
    write_plot_star(dir);
    fs::create_directories(dir / "ALICE/pics");
    write_file(victim / "pic.png", kVictim);
    const RunOutcome run = run_with_a_move_at_the_question(dir, "ALICE/pics/pic.png/png", [&] {
      fs::rename(dir / "ALICE/pics", dir / "ALICE/pics.old");
      fs::create_symlink(victim.path(), dir / "ALICE/pics");
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(read_file(victim / "pic.png"), kVictim);
    EXPECT_EQ(list_dir(victim.path()), std::vector<std::string>{"pic.png"});
    EXPECT_TRUE(is_png(read_file(dir / "ALICE/pics.old/pic.png")));
  }
  {
    SCOPED_TRACE("the picture's name swapped for a link");
    Scratch dir;
    Scratch victim;
    write_plot_star(dir);
    write_file(victim / "target", kVictim);
    const RunOutcome run = run_with_a_move_at_the_question(
        dir, "pic.png/png", [&] { fs::create_symlink(victim / "target", dir / "pic.png"); });
    EXPECT_EQ(read_file(victim / "target"), kVictim);
    EXPECT_TRUE(fs::is_symlink(dir / "pic.png"));
    EXPECT_NE(run.err.find("the plot could not be written to pic.png"), std::string::npos)
        << run.err;
    for (const std::string& name : list_dir(dir.path()))
      EXPECT_EQ(name.find("pic.png."), std::string::npos) << "left " << name;
  }
}

}  // namespace
}  // namespace faults
