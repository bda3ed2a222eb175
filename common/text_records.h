// Texts in memory read as the records of a file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "record_source.h"

namespace velko {

class TextRecords final : public RecordSource {
 public:
  // TextRecords
  //   The texts as records, one text a record, numbered on from
  //   records_before (the record number a text read again from a file had,
  //   less one).
  // Ends the program: never.
  explicit TextRecords(std::vector<std::string> texts, long records_before = 0);

  // next
  //   Takes the next text.
  // Returns: true with the text; false when every text has been taken.
  // Ends the program: never.
  bool next(std::string_view& record) override;

 private:
  std::vector<std::string> texts_;
  std::size_t next_text_ = 0;
};

}  // namespace velko
