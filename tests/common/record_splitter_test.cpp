// Splitting bytes into records: line ends wherever the bytes arrive in
// pieces, the 1 MiB cut, the warning for a file of carriage returns, a read
// failure, and the records taken in bulk.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "record_reader.h"
#include "record_splitter.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace velko {
namespace {

using namespace std::string_literals;

// Bytes that arrive in pieces of a chosen size, as a read may bring them, at
// a new address each time; optionally the platform refuses the read after
// fail_after bytes.
class PiecewiseBytes final : public ByteSource {
 public:
  // fail_after defaults to npos, so the source never refuses a read unless a limit is given.
  PiecewiseBytes(std::string content, std::size_t piece, std::size_t fail_after = std::string::npos)
      : content_(std::move(content)), piece_(piece), fail_after_(fail_after) {}
  Fill fill() override {
    // This check comes before the End check, so a limit equal to the content size reports Failed
    // rather than End.
    if (given_ >= fail_after_) return Fill::Failed;
    if (given_ >= content_.size()) return Fill::End;
    // Each fill hands over at most one piece, never more than the content has left and never past
    // the failure limit; with content "one\ntwo\nthr", pieces of 4 and a limit of 10, the fills
    // give 4, 4 and 2 bytes.
    const std::size_t n = std::min({piece_, content_.size() - given_, fail_after_ - given_});
    // The unconsumed bytes are copied into a new string ahead of the new ones, so every fill moves
    // the whole window to a new address; a splitter that kept pointers into an earlier window
    // would read freed memory.
    std::string next = std::string(at_hand()) + content_.substr(given_, n);
    // The new string is built from at_hand() before storage_ is replaced, because at_hand() points
    // into the old string that this assignment frees.
    storage_ = std::make_unique<std::string>(std::move(next));
    given_ += n;
    // The inherited window fields are reset to cover the whole new string, carried bytes included.
    data_ = storage_->data();
    begin_ = 0;
    end_ = storage_->size();
    return Fill::More;
  }
  bool mapped() const override { return false; }
  // Only the window is emptied; given_ is left as it is.
  void close() override { begin_ = end_ = 0; }

 private:
  std::string content_;
  std::size_t piece_;
  std::size_t fail_after_;
  // given_ counts the content bytes handed over so far, whether or not they have been consumed.
  std::size_t given_ = 0;
  std::unique_ptr<std::string> storage_;
};

// Reads to the end, checks that the read never failed, and checks that the record number equals
// the number of records returned.
std::vector<std::string> split(const std::string& content, std::size_t piece) {
  RecordSplitter splitter(std::make_unique<PiecewiseBytes>(content, piece), "pieces.10");
  std::vector<std::string> records;
  std::string_view record;
  while (splitter.next(record)) records.emplace_back(record);
  EXPECT_FALSE(splitter.failed());
  EXPECT_EQ(splitter.record_number(), static_cast<long>(records.size()));
  return records;
}

TEST(RecordSplitter, LineEndsWhereverThePiecesBreak) {
  struct Case {
    std::string content;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"one\r\ntwo\n\nthree", {"one", "two", "", "three"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"\r\n", {""}},
      {"a\r\r\nb\r", {"a\r", "b"}},  // one carriage return before the line end goes
      {"x", {"x"}},
      {"", {}},
      {"tab\there\0nul\n"s, {"tab\there\0nul"s}},
  };
  for (const Case& c : cases) {
    // Every piece size from 1 to size + 1 puts a fill boundary at every position, including
    // between a carriage return and its line feed; size + 1 brings the whole content in one fill.
    for (std::size_t piece = 1; piece <= c.content.size() + 1; ++piece) {
      SCOPED_TRACE(testing::Message() << '"' << c.content << "\" in pieces of " << piece);
      EXPECT_EQ(split(c.content, piece), c.records);
    }
  }
}

// A record longer than kMaxRecordLength is returned cut to the limit, and its remaining bytes up
// to the line end are skipped.
TEST(RecordSplitter, ARecordLongerThanOneMebibyteIsCutAndItsTailSkipped) {
  const std::size_t limit = kMaxRecordLength;
  const std::string at_limit(limit, 'k');
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> records;
  };
  const std::vector<Case> cases = {
      {"longer",
       "a\n" + std::string(limit + 5, 'x') + "\r\nb\n",
       {"a", std::string(limit, 'x'), "b"}},
      {"much longer, last", "a\n" + std::string(3 * limit, 'y'), {"a", std::string(limit, 'y')}},
      {"at the limit", at_limit + "\nc", {at_limit, "c"}},
      {"at the limit with CR", at_limit + "\r\nc", {at_limit, "c"}},
  };
  for (const Case& c : cases) {
    // Pieces of limit - 1, limit and limit + 1 put a fill boundary just before, at and just after
    // the cut.
    for (std::size_t piece : {std::size_t{300000}, limit - 1, limit, limit + 1, 4 * limit}) {
      SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
      EXPECT_EQ(split(c.content, piece), c.records);
    }
  }
}

// The cut on a real file, mapped and buffered.
TEST(RecordSplitter, OverLongRecordsOfAFileAreCutNotKeptWhole) {
  test_support::ScratchDir dir("splitter");
  // This is 3 MiB without a line end, so only the first 1 MiB comes back as the record.
  std::string huge(3 << 20, 'x');
  test_files::write_file(dir / "long.txt", "a\n" + huge + "\nb\n");
  RecordReader reader = RecordReader::open_file(dir / "long.txt", 10);
  std::string_view record;
  ASSERT_EQ(reader.read_record(record, Handled::Nothing), Outcome::Done);
  EXPECT_EQ(record, "a");
  ASSERT_EQ(reader.read_record(record, Handled::Nothing), Outcome::Done);
  EXPECT_EQ(record.size(), 1u << 20);
  ASSERT_EQ(reader.read_record(record, Handled::Nothing), Outcome::Done);
  EXPECT_EQ(record, "b");
  EXPECT_EQ(reader.read_record(record, Handled::EndOfFile), Outcome::EndOfFile);
}

TEST(RecordSplitter, CarriageReturnsWithoutLineFeedsAreWarnedAboutOnce) {
  struct Case {
    std::string content;
    bool warned;
  };
  const std::vector<Case> cases = {
      {"one\rtwo\rthree\r", true},
      {"one\rtwo\nthree\r", false},  // a line feed: records, nothing to tell
      {"one\r\ntwo\r\n", false},
      {"plain", false},
      {std::string(5, 'z') + "\r" + std::string(20, 'z') + "\n",
       false},  // the line feed comes later
  };
  for (const Case& c : cases) {
    // Pieces of 1 and 6 split the carriage returns across fills; the whole-size piece brings
    // everything at once.
    for (std::size_t piece : {std::size_t{1}, std::size_t{6}, c.content.size()}) {
      SCOPED_TRACE(testing::Message() << '"' << c.content << "\" in pieces of " << piece);
      RecordSplitter splitter(std::make_unique<PiecewiseBytes>(c.content, piece), "old-mac.abd");
      testing::internal::CaptureStderr();
      std::string_view record;
      while (splitter.next(record)) {
      }
      // A second call at the end must not repeat the warning.
      EXPECT_FALSE(splitter.next(record));  // at the end again: no second warning
      const std::string err = testing::internal::GetCapturedStderr();
      EXPECT_EQ(err, c.warned ? "Warning: old-mac.abd holds carriage returns but no line feed: "
                                "records end only at a line feed, so the file reads as a single "
                                "record\n"
                              : "");
    }
  }
}

// The source hands over 10 bytes and then refuses, so the bytes "th" read before the refusal still
// come back as a last record before failed() turns true.
TEST(RecordSplitter, ARefusedReadEndsTheRecordsAfterTheBytesReadBeforeIt) {
  RecordSplitter splitter(std::make_unique<PiecewiseBytes>("one\ntwo\nthr", 4, 10), "f.10");
  std::vector<std::string> records;
  std::string_view record;
  while (splitter.next(record)) records.emplace_back(record);
  EXPECT_EQ(records, (std::vector<std::string>{"one", "two", "th"}));
  EXPECT_TRUE(splitter.failed());
  EXPECT_FALSE(splitter.next(record));
  EXPECT_TRUE(splitter.bytes_at_hand().empty());
  EXPECT_FALSE(splitter.more_bytes());
}

// As the record numbers show, each take_records(3, 1) here consumes 3 bytes and counts 1 record.
// The 4-byte pieces leave part of the next record carried over: "b" joins "b\ncc", and "cc" joins
// "\ndd".
TEST(RecordSplitter, RecordsTakenInBulkAreCountedAndTheRestReadOneByOne) {
  RecordSplitter splitter(std::make_unique<PiecewiseBytes>("aa\nbb\ncc\ndd", 4), "f.10");
  // bytes_at_hand() stays empty until more_bytes() has filled the window.
  EXPECT_TRUE(splitter.bytes_at_hand().empty());  // nothing read yet
  ASSERT_TRUE(splitter.more_bytes());
  EXPECT_EQ(splitter.bytes_at_hand(), "aa\nb");
  splitter.take_records(3, 1);
  EXPECT_EQ(splitter.record_number(), 1);
  ASSERT_TRUE(splitter.more_bytes());
  EXPECT_EQ(splitter.bytes_at_hand(), "bb\ncc");
  splitter.take_records(3, 1);
  ASSERT_TRUE(splitter.more_bytes());
  EXPECT_EQ(splitter.bytes_at_hand(), "cc\ndd");
  splitter.take_records(3, 1);
  EXPECT_EQ(splitter.record_number(), 3);
  std::string_view record;
  ASSERT_TRUE(splitter.next(record));
  EXPECT_EQ(record, "dd");
  EXPECT_EQ(splitter.record_number(), 4);
  EXPECT_FALSE(splitter.more_bytes());
  EXPECT_FALSE(splitter.next(record));
  // Inside the tail of an over-long record nothing is offered in bulk.
  RecordSplitter longer(
      std::make_unique<PiecewiseBytes>(std::string(kMaxRecordLength + 9, 'q') + "\nok\n", 1 << 20),
      "f.10");
  // The first record is cut at the limit, and the window is then inside its skipped tail.
  ASSERT_TRUE(longer.next(record));
  EXPECT_TRUE(longer.bytes_at_hand().empty());
  ASSERT_TRUE(longer.next(record));
  EXPECT_EQ(record, "ok");
}

TEST(RecordSplitter, AClosedFileHasNoMoreRecords) {
  RecordSplitter splitter(std::make_unique<PiecewiseBytes>("a\nb\npartial", 100), "f.10");
  std::string_view record;
  ASSERT_TRUE(splitter.next(record));
  // Closing drops "b" and the unterminated "partial", so the record number stays at 1 and the
  // close is not counted as a failure.
  splitter.close();
  EXPECT_FALSE(splitter.next(record));
  EXPECT_FALSE(splitter.more_bytes());
  EXPECT_EQ(splitter.record_number(), 1);
  EXPECT_FALSE(splitter.failed());
}

}  // namespace
}  // namespace velko
