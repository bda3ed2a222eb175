// Each way the writer puts new content in place, and each fallback where the
// file system lacks what the way needs (no RENAME_NOREPLACE, no exchange, no
// hard links): taken away through the placement calls, not by luck of the
// file system the tests happen to run on.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "placement.h"
#include "record_writer.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::list_dir;
using test_files::read_file;
using test_files::write_file;

// ---- file systems without a feature -------------------------------------------

int no_rename_flags(int from_dir, const char* from, int to_dir, const char* to,
                    unsigned int flags) {
  if (flags != 0) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(from_dir, from, to_dir, to, 0);
}
int no_exchange(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (flags & RENAME_EXCHANGE) {
    errno = EINVAL;
    return -1;
  }
  return ::renameat2(from_dir, from, to_dir, to, flags);
}
int no_hard_links(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}
int renames_fail(int, const char*, int, const char*) {
  errno = EIO;
  return -1;
}

const velko::PlacementCalls kRealCalls{::renameat2, ::renameat, ::linkat};
const velko::PlacementCalls kNoNoReplace{no_rename_flags, ::renameat, ::linkat};
const velko::PlacementCalls kNoExchange{no_exchange, ::renameat, ::linkat};
const velko::PlacementCalls kNoExchangeNoLinks{no_exchange, ::renameat, no_hard_links};

ino_t inode_of(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// ---- the writer through each way ------------------------------------------------

enum class OldFile { None, OneLink, TwoLinks };

struct WayCase {
  const char* what;
  OldFile old;
  velko::PlacementCalls calls;
  bool same_file_after;  // the old file's inode keeps the name (copied into it)
};

TEST(WriterWays, EachWayAndFallbackPutsTheCompleteContentInPlace) {
  const WayCase cases[] = {
      {"rename", OldFile::None, kRealCalls, false},
      {"rename without RENAME_NOREPLACE", OldFile::None, kNoNoReplace, false},
      {"exchange", OldFile::OneLink, kRealCalls, false},
      {"no exchange: the old file linked aside", OldFile::OneLink, kNoExchange, false},
      {"no exchange, no hard links: the old file moved aside", OldFile::OneLink, kNoExchangeNoLinks,
       false},
      {"copy into a file with two links", OldFile::TwoLinks, kRealCalls, true},
      {"copy, on a file system with neither", OldFile::TwoLinks, kNoExchangeNoLinks, true},
  };
  for (const WayCase& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::ScratchDir dir;
    const std::string name = dir / "HD.obs";
    if (c.old != OldFile::None) write_file(name, "old\n");
    if (c.old == OldFile::TwoLinks) fs::create_hard_link(name, dir / "HD-link.obs");
    const ino_t before = inode_of(name);
    {
      const velko::PlacementCallsReplaced replaced(c.calls);
      velko::RecordWriter writer(name, 13);
      writer.write_record("new one");
      writer.write_record("new two");
      writer.close();
    }
    EXPECT_EQ(read_file(name), "new one\nnew two\n");
    if (c.old != OldFile::None) {
      EXPECT_EQ(inode_of(name) == before, c.same_file_after);
    }
    std::vector<std::string> expected = {"HD.obs"};
    if (c.old == OldFile::TwoLinks) {
      EXPECT_EQ(read_file(dir / "HD-link.obs"), "new one\nnew two\n");
      expected = {"HD-link.obs", "HD.obs"};
    }
    EXPECT_EQ(list_dir(dir.path()), expected) << "a temporary or second name was left";
  }
}

// ---- each way taken back -------------------------------------------------------

struct UndoCase {
  const char* what;
  bool old_exists;
  velko::PlacementCalls calls;
  velko::PlacedStep::Way way;
};

// The ways used directly: after undo the old file has its name again (and
// the new content its temporary name, where the way swapped or renamed);
// after finish nothing but the new file is left.
TEST(WriterWays, EachWayIsTakenBackByItsUndo) {
  const UndoCase cases[] = {
      {"rename", false, kRealCalls, velko::PlacedStep::Way::Renamed},
      {"rename without RENAME_NOREPLACE", false, kNoNoReplace, velko::PlacedStep::Way::Renamed},
      {"exchange", true, kRealCalls, velko::PlacedStep::Way::Exchanged},
      {"linked aside", true, kNoExchange, velko::PlacedStep::Way::LinkedAside},
      {"moved aside", true, kNoExchangeNoLinks, velko::PlacedStep::Way::MovedAside},
  };
  for (const bool taken_back : {true, false}) {
    for (const UndoCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (taken_back ? ", undone" : ", finished"));
      test_support::ScratchDir dir;
      if (c.old_exists) write_file(dir / "HD.del", "old\n");
      const velko::PlacementCallsReplaced replaced(c.calls);
      const velko::OutputTarget target = velko::find_output_target(dir / "HD.del", 14, false);
      velko::NewContent content;
      ASSERT_EQ(content.make_temporary(target.folder.get(), target.base, target.folder_path()), 0);
      ASSERT_EQ(content.append("new\n"), 0);
      ASSERT_EQ(content.sync(), 0);
      velko::PlacedStep step;
      const velko::PlaceResult result = c.old_exists ? velko::put_by_exchange(target, content, step)
                                                     : velko::put_by_rename(target, content, step);
      ASSERT_TRUE(result.ok()) << result.error;
      EXPECT_EQ(step.way, c.way);
      EXPECT_EQ(read_file(dir / "HD.del"), "new\n");
      if (taken_back) {
        velko::undo(step);
        EXPECT_EQ(read_file(dir / "HD.del"),
                  c.old_exists ? std::optional<std::string>("old\n") : std::nullopt);
        // The fallback's undo renames the old file back over the new one.
        const bool new_kept =
            c.way == velko::PlacedStep::Way::Renamed || c.way == velko::PlacedStep::Way::Exchanged;
        EXPECT_EQ(read_file(dir / content.temporary_name()),
                  new_kept ? std::optional<std::string>("new\n") : std::nullopt);
        content.discard();
      } else {
        velko::finish(step);
        content.temporary_put_in_place();
      }
      EXPECT_EQ(list_dir(dir.path()).size(), taken_back && !c.old_exists ? 0u : 1u)
          << "a temporary or second name was left";
    }
  }
}

// The last rename of the fallback fails: the old file's second name is taken
// back (a link removed, or the file moved back), the old file has its name.
TEST(WriterWays, AFailedFallbackLeavesTheOldFileUnderItsName) {
  const velko::PlacementCalls linked_then_fails{no_exchange, renames_fail, ::linkat};
  // Moving aside is a rename too: let the first one through, fail the second.
  static int renames = 0;
  const velko::PlacementCalls moved_then_fails{no_exchange,
                                               [](int a, const char* b, int c, const char* d) {
                                                 if (++renames == 2) {
                                                   errno = EIO;
                                                   return -1;
                                                 }
                                                 return ::renameat(a, b, c, d);
                                               },
                                               no_hard_links};
  for (const velko::PlacementCalls& calls : {linked_then_fails, moved_then_fails}) {
    renames = 0;
    test_support::ScratchDir dir;
    write_file(dir / "HD.obs", "old\n");
    const ino_t before = inode_of(dir / "HD.obs");
    const velko::PlacementCallsReplaced replaced(calls);
    const velko::OutputTarget target = velko::find_output_target(dir / "HD.obs", 13, false);
    velko::NewContent content;
    ASSERT_EQ(content.make_temporary(target.folder.get(), target.base, target.folder_path()), 0);
    velko::PlacedStep step;
    const velko::PlaceResult result = velko::put_by_exchange(target, content, step);
    EXPECT_EQ(result.outcome, velko::PlaceResult::Outcome::Failed);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(step.way, velko::PlacedStep::Way::None);
    EXPECT_EQ(inode_of(dir / "HD.obs"), before);
    EXPECT_EQ(read_file(dir / "HD.obs"), "old\n");
    content.discard();
    EXPECT_EQ(list_dir(dir.path()), std::vector<std::string>{"HD.obs"});
  }
}

// Something put at a new file's name after the check is not replaced where
// the file system can refuse that; the result says the name changed.
TEST(WriterWays, ARenameOverANameTakenMeanwhileIsReportedAsAChangedName) {
  test_support::ScratchDir dir;
  const velko::OutputTarget target = velko::find_output_target(dir / "new.sel", 17, false);
  ASSERT_EQ(target.kind, velko::TargetKind::Missing);
  velko::NewContent content;
  ASSERT_EQ(content.make_temporary(target.folder.get(), target.base, target.folder_path()), 0);
  write_file(dir / "new.sel", "someone else's\n");
  EXPECT_FALSE(velko::still_leads_to_found_file(target));
  velko::PlacedStep step;
  const velko::PlaceResult result = velko::put_by_rename(target, content, step);
  EXPECT_EQ(result.outcome, velko::PlaceResult::Outcome::NameChanged);
  EXPECT_EQ(read_file(dir / "new.sel"), "someone else's\n");
}

}  // namespace
