// ironsift's picture file (PGPLOT_DEV=FILE/png) vetted before anything is
// drawn, asked or written: a FIFO, a device or a directory in its place is
// refused at once (a FIFO is not opened, so nothing waits), also with
// --clip; a picture that cannot be written is refused without anything being
// created on the way.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fault_run.h"
#include "fixtures.h"

namespace faults {
namespace {

namespace fs = std::filesystem;

struct PictureCase {
  const char* what;
  void (*prepare)(const Scratch& dir);  // what stands at the picture's name
  bool clip;
  const char* reason;  // in "cannot write the picture file "pic.png" (<reason>)"
};

TEST(PictureTargets, APictureFileThatCannotBeWrittenIsRefusedBeforeAnythingIsDrawn) {
  const PictureCase cases[] = {
      {"a FIFO", [](const Scratch& dir) { ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0666), 0); }, false,
       "is a FIFO"},
      {"a FIFO, with --clip", [](const Scratch& dir) { ASSERT_EQ(::mkfifo((dir / "pic.png").c_str(), 0666), 0); },
       true, "is a FIFO"},
      {"a link to a FIFO", [](const Scratch& dir) {
         ASSERT_EQ(::mkfifo((dir / "elsewhere.fifo").c_str(), 0666), 0);
         fs::create_symlink("elsewhere.fifo", dir / "pic.png");
       }, false, "is a FIFO"},
      {"a link to the null device", [](const Scratch& dir) { fs::create_symlink("/dev/null", dir / "pic.png"); },
       false, "is a device"},
      {"a directory", [](const Scratch& dir) { fs::create_directory(dir / "pic.png"); }, false, "is a directory"},
      {"a dangling link into a missing folder",
       [](const Scratch& dir) { fs::create_symlink("gone/pic.png", dir / "pic.png"); }, false,
       "No such file or directory"},
      {"a loop of links", [](const Scratch& dir) { fs::create_symlink("pic.png", dir / "pic.png"); }, false,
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
        std::string("ironsift: cannot write the picture file \"pic.png\" (") + c.reason + "). Nothing was written.";
    EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find("rejected: line"), std::string::npos) << "clipped before the refusal";
    EXPECT_EQ(list_dir(dir.path()), before) << "a file was made or removed";
    EXPECT_FALSE(fs::exists(dir / "HD.obs"));
  }
}

}  // namespace
}  // namespace faults
