// An output's folder held from the start of the run: a folder on the way to
// it that is swapped for a link to another folder before the writer is made
// changes nothing of where the output goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "held_folders.h"
#include "record_writer.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::read_file;
using test_files::write_file;

struct SwapCase {
  const char* what;
  bool log_exists;  // ALICE/logs/HD.del holds a log before the run
  bool via_link;    // HD.del is a link to ALICE/logs/HD.del (a shared log)
  bool append;
};

TEST(WriterHeldFolder, AMiddleFolderSwappedAfterTheStartChangesNothing) {
  const SwapCase cases[] = {
      {"new file through a middle folder", false, false, false},
      {"replaced file through a middle folder", true, false, false},
      {"shared log reached through a link, appended", true, true, true},
  };
  for (const SwapCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir dir;
    test_support::ScratchDir victim;  // where the swapped folder leads
    fs::create_directories(dir / "ALICE/logs");
    if (c.log_exists) write_file(dir / "ALICE/logs/HD.del", "old log\n");
    write_file(victim / "HD.del", "not to be touched\n");
    const std::string name = c.via_link ? dir / "HD.del" : dir / "ALICE/logs/HD.del";
    if (c.via_link) fs::create_symlink("ALICE/logs/HD.del", dir / "HD.del");

    velko::hold_output_folders({{name, 14}});
    // The owner of ALICE moves the folder away and puts a link in its place.
    fs::rename(dir / "ALICE/logs", dir / "ALICE/logs.old");
    fs::create_symlink(victim.path(), dir / "ALICE/logs");
    {
      velko::RecordWriter log(
          name, 14,
          c.append ? velko::RecordWriter::Mode::Append : velko::RecordWriter::Mode::Replace);
      log.write_record("new record");
      log.close();
    }
    velko::release_held_folders();

    EXPECT_EQ(read_file(victim / "HD.del"), "not to be touched\n");
    EXPECT_EQ(read_file(dir / "ALICE/logs.old/HD.del"),
              c.append ? "old log\nnew record\n" : "new record\n");
  }
}

// Without a held folder (a writer made for a name never held) the name is
// followed when the writer is made, as before.
TEST(WriterHeldFolder, ANameNotHeldIsFollowedWhenItsWriterIsMade) {
  test_support::ScratchDir dir;
  fs::create_directories(dir / "a");
  velko::hold_output_folders({{dir / "a/other.sel", 17}});
  fs::rename(dir / "a", dir / "b");
  {
    velko::RecordWriter writer(dir / "b/out.sel", 17);
    writer.write_record("x");
    writer.close();
  }
  velko::release_held_folders();
  EXPECT_EQ(read_file(dir / "b/out.sel"), "x\n");
}

// A link put in place of the file itself after the start is refused when the
// writer is made, as a name changed while it was checked; nothing is written
// through it.
TEST(WriterHeldFolder, ALinkPutInPlaceOfTheFileAfterTheStartIsRefused) {
  test_support::ScratchDir dir;
  test_support::ScratchDir victim;
  write_file(dir / "HD.obs", "old list\n");
  write_file(victim / "target", "not to be touched\n");
  const std::string name = dir / "HD.obs";
  const auto run = [&] {
    velko::hold_output_folders({{name, 13}});
    fs::remove(name);
    fs::create_symlink(victim / "target", name);
    velko::RecordWriter writer(name, 13);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(2), "HD.obs changed while it was being checked");
  EXPECT_EQ(read_file(victim / "target"), "not to be touched\n");
}

}  // namespace
