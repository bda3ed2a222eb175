/*
 * Tests RecordWriter and the opening of records files. Replace mode builds its output beside the
 * target and puts it in place only on close(), which keeps the old file's permissions, and a
 * writer dropped without close() leaves the old file as it was. Append mode adds whole records,
 * with a line feed after each one. Every open failure ends the process with status 2 and a report
 * that names the unit and the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

#include "record_reader.h"
#include "record_writer.h"
#include "scratch_dir.h"

namespace velko {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh scratch directory, and path() builds names inside it.
class RecordFiles : public testing::Test {
 protected:
  std::string path(const char* name) const { return (dir_ / name).string(); }
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void put(const std::string& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
  }
  // scratch_ is declared before dir_, so it is built first; dir_ reads scratch_.path() during its
  // own initialization.
  const test_support::ScratchDir scratch_{"record_files"};
  const fs::path dir_ = scratch_.path();
};

TEST_F(RecordFiles, ReplaceAndAppendWriteCompleteFilesWithLineFeeds) {
  put(path("out.obs"), "old record 1\nold record 2\n");
  {
    RecordWriter writer(path("out.obs"), 20, RecordWriter::Mode::Replace);
    // I4 right-aligns 7 in 4 columns, and F7.1 rounds 12.345 to 12.3 in 7 columns, so the record
    // is "   7   12.3".
    writer.write_formatted(Layout("(I4, F7.1)"), {std::int32_t{7}, 12.345f});
    // Until close() the old file is untouched.
    EXPECT_EQ(slurp(path("out.obs")), "old record 1\nold record 2\n");
    writer.close();
  }
  EXPECT_EQ(slurp(path("out.obs")), "   7   12.3\n");

  // The old file ends without a line end, so the writer has to supply the line feed before
  // "third"; otherwise "third" would join the second record.
  put(path("log.del"), "first\nsecond without line end");
  {
    RecordWriter writer(path("log.del"), 21, RecordWriter::Mode::Append);
    writer.write_record("third");
    writer.close();
  }
  EXPECT_EQ(slurp(path("log.del")), "first\nsecond without line end\nthird\n");

  {
    // Append mode creates a file that is missing, and list output puts a blank before each item.
    RecordWriter writer(path("fresh.del"), 22, RecordWriter::Mode::Append);
    writer.write_list({std::string_view("x"), std::int32_t{1}});
    writer.close();
  }
  EXPECT_EQ(slurp(path("fresh.del")), " x 1\n");
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 3);
}

TEST_F(RecordFiles, AWriterDroppedBeforeCloseLeavesTheOldFile) {
  put(path("keep.obs"), "precious\n");
  {
    // Replace is used here as the mode when none is given; the record is written to the side file,
    // and the destructor, run without close(), discards it.
    RecordWriter writer(path("keep.obs"), 20);
    writer.write_record("half");
  }
  EXPECT_EQ(slurp(path("keep.obs")), "precious\n");
  // A count of 1 means the discarded side file was removed as well.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator{}), 1);
}

TEST_F(RecordFiles, ReplacedFileKeepsItsPermissions) {
  put(path("mode.obs"), "x\n");
  fs::permissions(path("mode.obs"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  RecordWriter writer(path("mode.obs"), 20);
  writer.write_record("y");
  writer.close();
  EXPECT_EQ(fs::status(path("mode.obs")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(RecordFiles, OpenFailuresAreReported) {
  fs::create_directories(path("adir"));
  EXPECT_EXIT(RecordReader::open_file(path("adir"), 12), testing::ExitedWithCode(2),
              "open failure, unit 12, file .*adir");
  EXPECT_EXIT(RecordReader::open_file(path("no/such/dir/x.wdt"), 12), testing::ExitedWithCode(2),
              "open failure, unit 12");
  EXPECT_EXIT(RecordWriter(path("adir"), 13), testing::ExitedWithCode(2), "open failure, unit 13");
  EXPECT_EXIT(RecordWriter(path("no/such/dir/x.obs"), 13), testing::ExitedWithCode(2),
              "open failure, unit 13");
  // A name of blanks alone is reported with an empty file name after the unit.
  EXPECT_EXIT(RecordWriter("   ", 13), testing::ExitedWithCode(2),
              "open failure, unit 13, file \n");
}

}  // namespace
}  // namespace velko
