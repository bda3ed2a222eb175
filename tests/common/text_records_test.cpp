// Texts in memory as records: numbered on from where they came from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text_records.h"

namespace velko {
namespace {

TEST(TextRecords, EachTextIsARecordNumberedOnFromTheRecordsBefore) {
  struct Case {
    std::vector<std::string> texts;
    long records_before;
  };
  // Empty texts and trailing spaces come back as they are. With 6 records before and one text,
  // record_number ends at 7; with no texts, it stays at records_before.
  for (const Case& c :
       {Case{{"one", "", "three  "}, 0}, Case{{" 26.00  5000.x"}, 6}, Case{{}, 0}}) {
    TextRecords records(c.texts, c.records_before);
    std::vector<std::string> seen;
    std::string_view record;
    while (records.next(record)) seen.emplace_back(record);
    EXPECT_EQ(seen, c.texts);
    EXPECT_EQ(records.record_number(), c.records_before + static_cast<long>(c.texts.size()));
    // After the last text, next returns false with no failure and no bytes left at hand.
    EXPECT_FALSE(records.next(record));
    EXPECT_FALSE(records.failed());
    EXPECT_TRUE(records.bytes_at_hand().empty());
    EXPECT_FALSE(records.more_bytes());
  }
}

}  // namespace
}  // namespace velko
