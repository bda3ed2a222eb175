// Replacing several files together: every file is written out and synced
// before any of them is put in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "record_writer.h"
#include "scratch_dir.h"

namespace {

class WriterSyncTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int files_in_dir() const {
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      (void)entry;
      ++n;
    }
    return n;
  }
  const test_support::ScratchDir scratch_{"sync"};
  const std::filesystem::path dir_ = scratch_.path();
};

TEST_F(WriterSyncTest, SyncedFilesReplaceTheOldOnesOnlyAtClose) {
  put("a.obs", "old a\n");
  put("a.del", "old d\n");
  velko::RecordWriter list(path("a.obs"), 13);
  velko::RecordWriter log(path("a.del"), 14, velko::RecordWriter::Mode::Append);
  list.write_record("new a");
  log.write_record("new d");
  list.sync();
  log.sync();
  EXPECT_EQ(get("a.obs"), "old a\n");
  EXPECT_EQ(get("a.del"), "old d\n");
  log.close();
  list.close();
  EXPECT_EQ(get("a.obs"), "new a\n");
  EXPECT_EQ(get("a.del"), "old d\nnew d\n");
  EXPECT_EQ(files_in_dir(), 2);  // no temporary file left
  EXPECT_THROW(list.write_record("late"), std::logic_error);
}

TEST_F(WriterSyncTest, ASyncedWriterNeverClosedLeavesTheOldFileAndNoTemporary) {
  put("b.obs", "old b\n");
  {
    velko::RecordWriter list(path("b.obs"), 13);
    list.write_record("new b");
    list.sync();
    EXPECT_THROW(list.write_record("after sync"), std::logic_error);
  }
  EXPECT_EQ(get("b.obs"), "old b\n");
  EXPECT_EQ(files_in_dir(), 1);
}

}  // namespace

namespace {

// Two files each with a second hard link are both copied into their old files
// (the only way that keeps their links), and a copy cannot be taken back once
// it is done. When the second copy fails (here a file-size limit set after
// both new contents were written out), the report must say that the first
// already holds its new content, not that every other file is as before.
TEST_F(WriterSyncTest, AFailedSecondCopyNamesTheFileAlreadyCopied) {
  put("b.del", "old d\n");
  put("b.obs", "old b\n");
  std::filesystem::create_hard_link(path("b.del"), path("b.del.bak"));
  std::filesystem::create_hard_link(path("b.obs"), path("b.obs.bak"));
  const auto commit_under_a_size_limit = [this] {
    velko::RecordWriter log(path("b.del"), 14);
    velko::RecordWriter list(path("b.obs"), 13);
    log.write_record("new d");
    list.write_record(std::string(2000, 'x'));
    log.sync();
    list.sync();
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    velko::RecordWriter* both[] = {&log, &list};
    velko::commit_together(both);
  };
  EXPECT_EXIT(commit_under_a_size_limit(), testing::ExitedWithCode(2),
              "b.obs may be incomplete; .*b.del already holds the new content");
  EXPECT_EQ(get("b.del"), "new d\n");
  EXPECT_EQ(get("b.del.bak"), "new d\n");
}

}  // namespace
