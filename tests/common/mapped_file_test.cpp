// A mapped file: its windows keep the unconsumed bytes and see a file that
// grew; one cut short under its window ends as a read failure, not a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "mapped_file.h"
#include "record_reader.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace velko {
namespace {

MappedFile map_file(const std::string& path) {
  SigbusGuard guard = SigbusGuard::claim();
  EXPECT_TRUE(guard);
  return MappedFile(UniqueFd(::open(path.c_str(), O_RDONLY)), std::move(guard));
}

// A pattern that shows where each byte came from.
std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, ' ');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
  return bytes;
}

TEST(MappedFile, WindowsKeepTheUnconsumedBytesAndReachTheEnd) {
  test_support::ScratchDir dir("mapped");
  const std::string content = numbered_bytes((9u << 20) + 123);
  test_files::write_file(dir / "big.10", content);
  MappedFile file = map_file(dir / "big.10");
  EXPECT_TRUE(file.at_hand().empty());  // nothing before the first fill
  std::size_t consumed = 0;
  int fills = 0;
  while (file.fill() == ByteSource::Fill::More) {
    ++fills;
    const std::string_view bytes = file.at_hand();
    ASSERT_EQ(bytes, std::string_view(content).substr(consumed, bytes.size()));
    // Leave an odd number of bytes unconsumed: the next window starts at
    // their page and must still hold them.
    const std::size_t taken = bytes.size() - bytes.size() / 3 - 1;
    file.consume(taken);
    consumed += taken;
  }
  EXPECT_GE(fills, 3);  // more than one 4 MiB window
  EXPECT_EQ(consumed + file.at_hand().size(), content.size());
  EXPECT_EQ(file.fill(), ByteSource::Fill::End);
  EXPECT_TRUE(file.intact());
}

TEST(MappedFile, AFileThatGrewHasMoreAndAClosedOneNothing) {
  test_support::ScratchDir dir("mapped");
  test_files::write_file(dir / "grow.10", "first\n");
  MappedFile file = map_file(dir / "grow.10");
  ASSERT_EQ(file.fill(), ByteSource::Fill::More);
  EXPECT_EQ(file.at_hand(), "first\n");
  EXPECT_EQ(file.fill(), ByteSource::Fill::End);
  std::ofstream(dir / "grow.10", std::ios::app) << "second\n";  // another program appends
  ASSERT_EQ(file.fill(), ByteSource::Fill::More);
  EXPECT_EQ(file.at_hand(), "first\nsecond\n");
  file.close();
  EXPECT_TRUE(file.at_hand().empty());
  EXPECT_EQ(file.fill(), ByteSource::Fill::End);
}

// Another program cuts the file short while it is read. The records before
// the cut are read, then the read fails as one the platform refused: with
// the outcome when the caller handles it, else with the report.
TEST(MappedFile, AFileCutShortUnderItsWindowIsAReadFailureNotACrash) {
  test_support::ScratchDir dir("mapped");
  std::string content;
  for (int i = 0; i < 30000; ++i) content += std::string(99, 'r') + "\n";  // 3 MiB: one window
  const std::size_t cut = (1u << 20) + 50;
  const long records_before_cut = static_cast<long>(cut / 100);
  for (Handled handled : {Handled::Errors, Handled::Nothing}) {
    test_files::write_file(dir / "cut.10", content);
    auto read_past_the_cut = [&] {
      RecordReader reader = RecordReader::open_file(dir / "cut.10", 11, false);
      EXPECT_TRUE(reader.is_mapped());
      std::string_view record;
      EXPECT_EQ(reader.read_record(record, handled), Outcome::Done);
      EXPECT_EQ(::truncate((dir / "cut.10").c_str(), static_cast<off_t>(cut)), 0);
      Outcome outcome = Outcome::Done;
      while ((outcome = reader.read_record(record, handled)) == Outcome::Done) {
        EXPECT_EQ(record, std::string(99, 'r'));
      }
      EXPECT_EQ(outcome, Outcome::Error);
      EXPECT_EQ(reader.record_number(), records_before_cut);
      // The failure stays: no record, no bytes after it.
      EXPECT_EQ(reader.read_record(record, handled), Outcome::Error);
      EXPECT_TRUE(reader.bytes_at_hand().empty());
      EXPECT_FALSE(reader.more_bytes());
    };
    if (handled == Handled::Errors) {
      read_past_the_cut();
    } else {
      EXPECT_EXIT(read_past_the_cut(), testing::ExitedWithCode(kExitRecordFailure),
                  "Fatal error: error during read, unit 11, file .*cut.10\n");
    }
  }
}

}  // namespace
}  // namespace velko
