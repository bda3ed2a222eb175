// Opening a file for reading: which files are mapped, which buffered, which
// refused.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "byte_source.h"
#include "outcome.h"
#include "record_reader.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace velko {
namespace {

// A non-empty regular file is expected to be mapped, and an empty one buffered, since there is
// nothing to map.
TEST(OpenByteSource, ARegularFileWithBytesIsMappedAnEmptyOneBuffered) {
  test_support::ScratchDir dir("bytes");
  test_files::write_file(dir / "full.10", "x\n");
  test_files::write_file(dir / "empty.10", "");
  EXPECT_TRUE(open_byte_source(dir / "full.10", 10, false)->mapped());
  EXPECT_FALSE(open_byte_source(dir / "empty.10", 10, false)->mapped());
  // A file of /proc says it is empty and still has bytes: read into a buffer.
  RecordReader status = RecordReader::open_file("/proc/self/status", 10, false);
  EXPECT_FALSE(status.is_mapped());
  std::string_view record;
  // The first record of the status file starts with "Name:", which shows that the buffered read
  // delivers bytes even though the file's size is zero.
  ASSERT_EQ(status.read_record(record, Handled::Nothing), Outcome::Done);
  EXPECT_EQ(record.substr(0, 5), "Name:");
}

TEST(OpenByteSource, AMissingFileIsCreatedOnlyWhenAsked) {
  test_support::ScratchDir dir("bytes");
  // Without the create flag a missing file gives nullptr and leaves nothing on disk.
  EXPECT_EQ(open_byte_source(dir / "absent.10", 10, false), nullptr);
  EXPECT_FALSE(file_exists(dir / "absent.10"));
  const std::unique_ptr<ByteSource> created = open_byte_source(dir / "new.wdt", 10, true);
  ASSERT_NE(created, nullptr);
  EXPECT_TRUE(file_exists(dir / "new.wdt"));
  // A freshly created file holds no bytes, so the first fill reports End at once.
  EXPECT_EQ(created->fill(), ByteSource::Fill::End);
}

TEST(OpenByteSource, WhenEveryBusErrorSlotIsTakenTheFileIsBuffered) {
  test_support::ScratchDir dir("bytes");
  test_files::write_file(dir / "f.10", "x\n");
  std::vector<std::unique_ptr<ByteSource>> open;
  // Sixteen mapped opens succeed, which fixes the slot count at 16, so the seventeenth open has to
  // fall back to a buffer.
  for (int i = 0; i < 16; ++i) {
    open.push_back(open_byte_source(dir / "f.10", 10, false));
    EXPECT_TRUE(open.back()->mapped()) << "file " << i;
  }
  const std::unique_ptr<ByteSource> seventeenth = open_byte_source(dir / "f.10", 10, false);
  EXPECT_FALSE(seventeenth->mapped());
  // The buffered fallback still delivers the contents: one fill brings both bytes into at_hand.
  ASSERT_EQ(seventeenth->fill(), ByteSource::Fill::More);
  EXPECT_EQ(seventeenth->at_hand(), "x\n");
  open.pop_back();  // closing a mapped file gives its slot back
  EXPECT_TRUE(open_byte_source(dir / "f.10", 10, false)->mapped());
}

TEST(OpenByteSource, AFifoIsRefusedWithoutWaiting) {
  test_support::ScratchDir dir("bytes");
  ASSERT_EQ(::mkfifo((dir / "pipe.10").c_str(), 0600), 0);
  // Opening a FIFO for reading would block until a writer appears; instead the open must be
  // refused at once, exiting with kExitRecordFailure and naming unit 12 and the file.
  EXPECT_EXIT(open_byte_source(dir / "pipe.10", 12, false),
              testing::ExitedWithCode(kExitRecordFailure),
              "Fatal error: open failure, unit 12, file .*pipe.10\n  .*is a FIFO");
}

}  // namespace
}  // namespace velko
