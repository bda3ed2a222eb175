/*
 * Reads abundance records one fixed-length text at a time, marks comments and decodes the eight
 * values of each data record, and cuts out the columns copied into written records.
 */
#include "abundance_records.h"

#include "padded_text.h"
#include "record_decode.h"

namespace ironsift {

std::string copied_columns(std::string_view record_text) {
  // The text is sized to 33 characters first, so substr(4) never starts past the end and always
  // gives 29 characters.
  return velko::fixed_text(record_text, kCopiedColumnsFrom + kCopiedColumnsLength)
      .substr(kCopiedColumnsFrom);
}

bool read_abundance_record(velko::RecordReader& reader, AbundanceRecord& record) {
  std::string text(velko::kRecordTextLength, ' ');
  if (reader.read_text(text, velko::kRecordTextLength, velko::Handled::EndOfFile) ==
      velko::Outcome::EndOfFile) {
    return false;
  }
  record.text = text;
  record.comment = record.text.front() == '#';
  // A comment returns before decoding, so its value fields keep what the record held before.
  if (record.comment) return true;
  velko::decode_list_or_stop(
      record.text,
      {&record.line_number, &record.species, &record.wavelength, &record.excitation,
       &record.unused5, &record.width, &record.abundance_fe1, &record.abundance_fe2},
      velko::RecordOrigin{reader.name(), reader.unit(), reader.record_number()});
  return true;
}

}  // namespace ironsift
