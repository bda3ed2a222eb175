// The reader the programs use: files and their records, the outcome or the
// report of a failed read, and a reader that moves with all its state.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "record_reader.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace velko {
namespace {

TEST(RecordReader, ReadsLfAndCrlfAndALastRecordWithoutLineEnd) {
  test_support::ScratchDir dir("reader");
  test_files::write_file(dir / "a.txt", "one\r\ntwo\n\nthree");
  RecordReader reader = RecordReader::open_file(dir / "a.txt" + "   ", 10);
  std::string text;
  std::vector<std::string> seen;
  while (reader.read_text(text, 5, Handled::EndOfFile) == Outcome::Done) seen.push_back(text);
  EXPECT_EQ(seen, (std::vector<std::string>{"one  ", "two  ", "     ", "three"}));
  EXPECT_EQ(reader.record_number(), 4);
}

TEST(RecordReader, MissingFileIsCreatedEmptyOnOpen) {
  test_support::ScratchDir dir("reader");
  RecordReader reader = RecordReader::open_file(dir / "new.wdt", 10);
  std::string_view record;
  EXPECT_EQ(reader.read_record(record, Handled::EndOfFile), Outcome::EndOfFile);
  EXPECT_TRUE(file_exists(dir / "new.wdt"));
  RecordReader other = RecordReader::open_file(dir / "absent.10", 11, /*create_if_missing=*/false);
  EXPECT_EQ(other.read_record(record, Handled::EndOfFile), Outcome::EndOfFile);
  EXPECT_FALSE(file_exists(dir / "absent.10"));
}

TEST(RecordReader, ReaderReportsWhereTheBadRecordIs) {
  test_support::ScratchDir dir("reader");
  const std::string params = dir / "params.dat";
  test_files::write_file(params, "1.0\n2.0\nbad\n");
  EXPECT_EXIT(
      {
        RecordReader reader = RecordReader::open_file(params, 10);
        double v = 0;
        for (int i = 0; i < 3; ++i) reader.read_list({&v}, Handled::Nothing);
      },
      testing::ExitedWithCode(2),
      "Fatal error: list-directed I/O syntax error, unit 10, file .*params.dat\n  at record 3: "
      "\"bad\"");
  test_files::write_file(params, "1.0\n2.0\n3.0\n");
  EXPECT_EXIT(
      {
        RecordReader reader = RecordReader::open_file(params, 10);
        double v = 0;
        for (int i = 0; i < 4; ++i) reader.read_list({&v}, Handled::Nothing);
      },
      testing::ExitedWithCode(2),
      "end-of-file during read, unit 10, file .*params.dat\n  the data end after record 3");
}

// A reader moved mid-file goes on where it was: the next record, the record
// number, the bytes at hand, and what it has seen of the line ends. Here a
// 2 MiB file of carriage returns alone: its one record is cut at 1 MiB before
// the move, and the end of the file, with its warning, is reached after it.
TEST(RecordReader, AMovedReaderKeepsItsPlaceAndItsLineEndNotes) {
  test_support::ScratchDir dir("reader");
  std::string old_mac;
  while (old_mac.size() < (2u << 20)) old_mac += "  1 26.00 5000.12\r";
  test_files::write_file(dir / "old.abd", old_mac);
  test_files::write_file(dir / "lines.10", "first\nsecond\nthird\n");
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "buffered");
    // Without a free bus-error slot a file is read into a buffer.
    std::vector<RecordReader> holders;
    while (!mapped) {
      holders.push_back(RecordReader::open_file(dir / "lines.10", 9));
      if (!holders.back().is_mapped()) break;
      ASSERT_LT(holders.size(), 100u);
    }
    RecordReader reader = RecordReader::open_file(dir / "old.abd", 12);
    EXPECT_EQ(reader.is_mapped(), mapped);
    std::string_view record;
    ASSERT_EQ(reader.read_record(record, Handled::Nothing), Outcome::Done);
    EXPECT_EQ(record.size(), 1u << 20);
    testing::internal::CaptureStderr();
    RecordReader moved(std::move(reader));
    RecordReader assigned = RecordReader::open_file(dir / "lines.10", 13);
    assigned = std::move(moved);  // the file it had open is closed
    EXPECT_EQ(assigned.record_number(), 1);
    EXPECT_EQ(assigned.name(), dir / "old.abd");
    EXPECT_EQ(assigned.unit(), 12);
    EXPECT_EQ(assigned.is_mapped(), mapped);
    EXPECT_EQ(assigned.read_record(record, Handled::EndOfFile), Outcome::EndOfFile);
    RecordReader again(std::move(assigned));
    EXPECT_EQ(again.read_record(record, Handled::EndOfFile), Outcome::EndOfFile);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: " + (dir / "old.abd") +
                  " holds carriage returns but no line feed: records end only at a line feed, so "
                  "the file reads as a single record\n");
  }
  // An ordinary file, moved between records: the next record follows.
  RecordReader reader = RecordReader::open_file(dir / "lines.10", 9);
  std::string_view record;
  ASSERT_EQ(reader.read_record(record, Handled::Nothing), Outcome::Done);
  const std::string at_hand(reader.bytes_at_hand());
  RecordReader moved = std::move(reader);
  EXPECT_EQ(moved.bytes_at_hand(), at_hand);
  ASSERT_EQ(moved.read_record(record, Handled::Nothing), Outcome::Done);
  EXPECT_EQ(record, "second");
  EXPECT_EQ(moved.record_number(), 2);
}

TEST(RecordReader, AClosedReaderReadsAsEndedMappedOrBuffered) {
  test_support::ScratchDir dir("reader");
  test_files::write_file(dir / "a.10", "first\nlast without line end");
  for (bool mapped : {true, false}) {
    SCOPED_TRACE(mapped ? "mapped" : "buffered");
    std::vector<RecordReader> holders;
    while (!mapped) {
      holders.push_back(RecordReader::open_file(dir / "a.10", 9));
      if (!holders.back().is_mapped()) break;
      ASSERT_LT(holders.size(), 100u);
    }
    RecordReader reader = RecordReader::open_file(dir / "a.10", 10);
    EXPECT_EQ(reader.is_mapped(), mapped);
    std::string_view record;
    ASSERT_EQ(reader.read_record(record, Handled::Nothing), Outcome::Done);
    reader.close();
    EXPECT_EQ(reader.read_record(record, Handled::EndOfFile), Outcome::EndOfFile);
    EXPECT_EQ(reader.record_number(), 1);
    reader.close();  // twice is harmless
  }
}

}  // namespace
}  // namespace velko
