// Texts in memory as records.
#include "text_records.h"

#include <utility>

namespace velko {

TextRecords::TextRecords(std::vector<std::string> texts, long records_before)
    : texts_(std::move(texts)) {
  // With records_before 4, the first text becomes record 5.
  record_number_ = records_before;
}

bool TextRecords::next(std::string_view& record) {
  if (next_text_ >= texts_.size()) return false;
  // The view points into texts_, so it stays valid while this object lives.
  record = texts_[next_text_++];
  ++record_number_;
  return true;
}

}  // namespace velko
