// One record of a star's abundance results (".abd").
//
// Each record is read as a text of 80 characters (a longer record is cut). A
// record whose first character is "#" is a comment; any other record holds
// eight free-format values: line number, species code, an unused value,
// excitation potential, an unused value, equivalent width, and the abundance
// for Fe I and for Fe II lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ironsift_state.h"

#include "padded_text.h"
#include "record_reader.h"

namespace ironsift {

// At most this many records are read from an ".abd", the star's or the
// reference's, comments included.
inline constexpr int kAbundanceRecordLimit = 999;

struct AbundanceRecord {
  std::string text = std::string(velko::kRecordTextLength, ' ');  // the record as read
  bool comment = false;          // first character "#": values not decoded
  std::int32_t line_number = 0;  // value 1
  float species = 0.0f;          // value 2: 26.00 Fe I, 26.01 Fe II
  float wavelength = 0.0f;       // value 3, ångström
  float excitation = 0.0f;       // value 4, eV
  float unused5 = 0.0f;          // value 5
  float width = 0.0f;            // value 6, mÅ
  float abundance_fe1 = 0.0f;    // value 7
  float abundance_fe2 = 0.0f;    // value 8
};

// abundance_of
// Returns: the abundance of the record for a line of the given table: value 7
//   for Fe I, value 8 for Fe II.
// Ends the program: never.
inline float abundance_of(const AbundanceRecord& record, const FeSpecies& species) {
  return species.code == kFe1.code ? record.abundance_fe1 : record.abundance_fe2;
}

// Characters 5 to 33 of a record's text (blank-padded when the text is
// shorter): species, wavelength, excitation potential and log gf in the
// columns the sample files write them, copied unchanged into the listing of
// rejected lines and the records of the written line list and deletion log.
inline constexpr std::size_t kCopiedColumnsFrom = 4;
inline constexpr std::size_t kCopiedColumnsLength = 29;

// copied_columns
// Returns: characters 5 to 33 of the record's text, blank-padded.
// Ends the program: never.
std::string copied_columns(std::string_view record_text);

// read_abundance_record
//   Reads the next record into record. Values left empty by the record (two
//   commas, a slash) keep what record held before.
// Returns: true with a record; false at end of file.
// Ends the program: a data record whose values cannot be read, with the record
//   layer's report naming the file and the record (status 2).
bool read_abundance_record(velko::RecordReader& reader, AbundanceRecord& record);

}  // namespace ironsift
