// Temporary files that ended runs left beside an output: the next writer of
// that output removes its own names, by their exact pattern, and only files
// no running writer holds.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "record_writer.h"
#include "scratch_dir.h"
#include "temporary_names.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::list_dir;
using test_files::read_file;
using test_files::write_file;

// Back-dates a file, as one left by a run an hour ago.
void age(const std::string& path) {
  const timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(WriterLeftovers, TemporaryNamesFollowOneExactPattern) {
  struct Case {
    const char* name;
    bool temporary_of_hd_obs;
  };
  const Case cases[] = {
      {"HD.obs.a1B2c3", true},       {"HD.obs.ABCDEF", true},
      {"HD.obs.a1B2c", false},       {"HD.obs.a1B2c3d", false},
      {"HD.obs.a1B2c-", false},      {"HD.obs-a1B2c3", false},
      {"HD.obs.a1B2c3.old0", false}, {"HD.del.a1B2c3", false},
      {"XHD.obs.a1B2c3", false},     {"HD.obs", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(velko::is_temporary_name_of(c.name, "HD.obs"), c.temporary_of_hd_obs) << c.name;
  const std::string made = velko::temporary_name_for("HD.obs");
  EXPECT_TRUE(velko::is_temporary_name_of(made, "HD.obs")) << made;
}

// What the next update of HD.obs finds beside it, and whether it goes.
TEST(WriterLeftovers, TheNextWriterRemovesOnlyItsOwnEndedTemporaries) {
  test_support::ScratchDir dir;
  write_file(dir / "HD.obs", "old\n");
  struct Leftover {
    const char* name;
    bool aged;
    bool removed;
  };
  const Leftover leftovers[] = {
      {"HD.obs.Ab12Cd", true, true},        // left by a run ended by SIGKILL
      {"HD.obs.Fresh1", false, false},      // too new: may be a writer's that is not locked yet
      {"HD.obs.Held01", true, false},       // locked by a writer that still lives
      {"HD.obs.Ab12Cd.old0", true, false},  // may hold the only copy of an old file
      {"HD.obs.Ab12C", true, false},        // not the pattern
      {"HD.del.Ab12Cd", true, false},       // another output's (its own writer removes it)
      {"HD.obs.Linkd1", true, false},       // a second hard link to a file
  };
  for (const Leftover& leftover : leftovers) write_file(dir / leftover.name, "leftover\n");
  fs::create_hard_link(dir / "HD.obs.Linkd1", dir / "other-name");
  fs::create_symlink(dir / "HD.obs", dir / "HD.obs.Symlnk");
  ASSERT_EQ(::mkfifo((dir / "HD.obs.Fifo01").c_str(), 0600), 0);
  for (const Leftover& leftover : leftovers) {
    if (leftover.aged) age(dir / leftover.name);
  }
  const int held = ::open((dir / "HD.obs.Held01").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);

  velko::RecordWriter writer(dir / "HD.obs", 13);
  writer.write_record("new");
  writer.close();
  ::close(held);

  EXPECT_EQ(read_file(dir / "HD.obs"), "new\n");
  for (const Leftover& leftover : leftovers)
    EXPECT_EQ(fs::exists(dir / leftover.name), !leftover.removed) << leftover.name;
  EXPECT_TRUE(fs::is_symlink(dir / "HD.obs.Symlnk"));
  EXPECT_TRUE(fs::is_fifo(dir / "HD.obs.Fifo01"));
}

// A writer's own temporary file is locked while the writer lives, so that a
// second writer of the same output (another run) leaves it alone, however old.
TEST(WriterLeftovers, ALivingWritersTemporaryIsNotRemoved) {
  test_support::ScratchDir dir;
  velko::RecordWriter first(dir / "out.sel", 17);
  first.write_record("first");
  std::string temporary;
  for (const std::string& name : list_dir(dir.path()))
    if (velko::is_temporary_name_of(name, "out.sel")) temporary = name;
  ASSERT_FALSE(temporary.empty());
  age(dir / temporary);
  {
    velko::RecordWriter second(dir / "out.sel", 17);
    second.write_record("second");
  }  // dropped unwritten
  EXPECT_TRUE(fs::exists(dir / temporary));
  first.close();
  EXPECT_EQ(read_file(dir / "out.sel"), "first\n");
}

}  // namespace
