// The star's equivalent-width measurements (".wdt"), matched to the line
// table, and the mean width of every line.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ironsift_state.h"

namespace ironsift {

inline constexpr int kMeasurementsPerLine = 10;

struct Measurement {
  float width = 0.0f;                                        // mÅ
  std::string code = std::string(3, ' ');                    // columns 60, 70, 71
  std::string record = std::string(kRecordTextLength, ' ');  // the record as read
};

struct MeasurementSlot {
  int count = 0;
  std::array<Measurement, kMeasurementsPerLine> measurements{};
  // Mean of the widths above 0; 0 when the slot has none.
  float mean = 0.0f;
  // True when at least one width is above 0. A line measured only with widths
  // of 0 or below has no mean.
  bool has_positive_width = false;
};

// The pieces of a line's first measurement record that the threshold listing
// and the measured-line records copy: characters 1 to 21, 22 to 27 and 53 to 59 (the text
// after the width). Views into the slot, blank when it has no measurement.
struct CopiedPieces {
  std::string_view start;   // characters 1 to 21
  std::string_view middle;  // characters 22 to 27
  std::string_view tail;    // characters 53 to 59
};

// copied_pieces
// Returns: the pieces of the slot's first measurement record.
// Ends the program: never.
CopiedPieces copied_pieces(const MeasurementSlot& slot);

// One slot per line-table entry, same index.
using MeasurementTable = std::array<MeasurementSlot, kLineTableSize>;

// is_measurement_record
// Returns: true when characters 2 to 6 of the record are "26.00" or "26.01".
// Ends the program: never.
bool is_measurement_record(std::string_view record);

// find_table_line
// Returns: the index of the first line-table entry whose wavelength lies
//   closer than 0.02 (the single-precision value, so a difference of exactly
//   0.020 does not match) to the given wavelength; -1 when none does.
// Ends the program: never.
int find_table_line(const LineTable& line_table, double wavelength);

// load_measurements
//   Reads the file into a fresh table: every measurement record matched to a
//   line goes to that line's slot in file order. More than ten measurements
//   of one line: the extra ones are ignored with a warning naming the line and
//   the file. Reading ends after 99999 records, with a warning when more
//   follow.
// Returns: nothing.
// Ends the program: a missing file (not created) is said with where it was
//   looked for and the star names that are there, and stops (status 1); a
//   malformed measurement record ends it with the record layer's report
//   (status 2).
void load_measurements(const LineTable& line_table, const FixedName& star,
                       const std::string& file_name, MeasurementTable& table);

// compute_means
//   Sets the mean of every slot: the widths above 0 averaged, the others
//   left out.
// Returns: nothing.
// Ends the program: never.
void compute_means(MeasurementTable& table);

}  // namespace ironsift
