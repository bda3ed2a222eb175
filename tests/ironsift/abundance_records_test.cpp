// Records of a star's abundance results: comments, the eight values, values
// left empty keeping what the record held, the 80-character cut, and the
// columns copied into the listings.
#include "abundance_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record_reader.h"

namespace ironsift {
namespace {

TEST(AbundanceRecords, CommentsValuesEmptyValuesAndTheEnd) {
  const std::vector<std::string> records = {
      "# HD123 abundances 1.0 2.0", "   1  26.00  0.0  4.220  0.0   45.6  7.512  0.000",
      "   7,,,,,-12.5/",  // empty values keep the record's earlier ones
      "   9 26.01 0 2.89 0 33.3 0 7.48" + std::string(60, ' ') + "X",  // cut at 80
  };
  velko::RecordReader reader = velko::RecordReader::from_texts(records);
  AbundanceRecord record;

  ASSERT_TRUE(read_abundance_record(reader, record));
  EXPECT_TRUE(record.comment);
  EXPECT_EQ(record.text.size(), 80u);
  EXPECT_EQ(record.line_number, 0);  // a comment's values are not read
  EXPECT_EQ(record.species, 0.0f);

  ASSERT_TRUE(read_abundance_record(reader, record));
  EXPECT_FALSE(record.comment);
  EXPECT_EQ(record.line_number, 1);
  EXPECT_EQ(record.species, 26.00f);
  EXPECT_EQ(record.excitation, 4.220f);
  EXPECT_EQ(record.width, 45.6f);
  EXPECT_EQ(record.abundance_fe1, 7.512f);
  EXPECT_EQ(record.abundance_fe2, 0.0f);

  ASSERT_TRUE(read_abundance_record(reader, record));
  EXPECT_EQ(record.line_number, 7);
  EXPECT_EQ(record.species, 26.00f);
  EXPECT_EQ(record.excitation, 4.220f);
  EXPECT_EQ(record.width, -12.5f);
  EXPECT_EQ(record.abundance_fe1, 7.512f);  // after the slash: kept

  ASSERT_TRUE(read_abundance_record(reader, record));
  EXPECT_EQ(record.text, records[3].substr(0, 80));
  EXPECT_EQ(record.line_number, 9);
  EXPECT_EQ(abundance_of(record, kFe2), 7.48f);
  EXPECT_EQ(abundance_of(record, kFe1), 0.0f);

  EXPECT_FALSE(read_abundance_record(reader, record));
}

// A value that cannot be read, or a record with fewer than eight values, ends
// the program with the report naming the record.
TEST(AbundanceRecordsDeathTest, AValueThatCannotBeReadEndsWithTheReport) {
  const std::vector<std::string> records = {"   1  26.00  0.0  4.220  0.0   45.6  7.512  0.000",
                                            "   2  26.00  x.y  4.220  0.0   45.6  7.512  0.000"};
  EXPECT_EXIT(
      {
        velko::RecordReader reader = velko::RecordReader::from_texts(records);
        AbundanceRecord record;
        while (read_abundance_record(reader, record)) {
        }
      },
      testing::ExitedWithCode(velko::kExitRecordFailure), "at record 2: \"   2  26.00  x\\.y");
  const std::vector<std::string> short_record = {"   1  26.00  0.0  4.220"};
  EXPECT_EXIT(
      {
        velko::RecordReader reader = velko::RecordReader::from_texts(short_record);
        AbundanceRecord record;
        read_abundance_record(reader, record);
      },
      testing::ExitedWithCode(velko::kExitRecordFailure),
      "end-of-file during read.*\n  at record 1: \"   1  26.00  0.0  4.220 ");
}

TEST(AbundanceRecords, CopiedColumnsAreCharactersFiveTo33BlankPadded) {
  const std::string record = "   1  26.00  0.0  4.220  0.0   45.6  7.512  0.000";
  EXPECT_EQ(copied_columns(record), record.substr(4, 29));
  EXPECT_EQ(copied_columns("   1  26.00"), "  26.00" + std::string(22, ' '));
  EXPECT_EQ(copied_columns(""), std::string(29, ' '));
}

}  // namespace
}  // namespace ironsift
