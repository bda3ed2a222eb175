// The line record of the suite's gf files: its fixed columns and the species
// rule of the line set. Both the exact decode (line_set.cpp) and the fast
// whole-record check (gf_record_scan.*) are built from this one table.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "directory_keys.h"

namespace wavepick {

inline constexpr std::size_t kGfRecordLength = 133;  // a gf record is read as 133 characters
inline constexpr std::size_t kGfLineFieldsEnd = 98;  // the line record's fields end here

// One Fw.d field of a gf line record: its first column (counted from 0), its
// width w and its decimals d.
struct GfColumn {
  std::size_t start;
  std::size_t width;
  int decimals;
};

inline constexpr GfColumn kWavelength{0, 11, 4};
inline constexpr GfColumn kLogGf{11, 7, 3};
inline constexpr GfColumn kSpecies{18, 6, 2};
inline constexpr GfColumn kEnergy1{24, 12, 3};
inline constexpr GfColumn kJ1{36, 5, 1};
// Column 41 is skipped and 42-51 hold the first level's label (not used).
inline constexpr GfColumn kEnergy2{52, 12, 3};
inline constexpr GfColumn kJ2{64, 5, 1};
// Column 69 is skipped and 70-79 hold the second level's label (not used).
inline constexpr GfColumn kGammaRadiative{80, 6, 2};
inline constexpr GfColumn kGammaStark{86, 6, 2};
inline constexpr GfColumn kGammaVanDerWaals{92, 6, 2};

// Every numeric field, in record order.
inline constexpr std::array<GfColumn, 10> kGfNumericColumns = {
    kWavelength, kLogGf, kSpecies,        kEnergy1,    kJ1,
    kEnergy2,    kJ2,    kGammaRadiative, kGammaStark, kGammaVanDerWaals,
};

// The comment rule of the gf files, the one definition that the exact decode
// (line_set.cpp) and the fast pass (gf_record_scan_kernel.h) both use: a
// record is a line record when the first non-blank character among its first
// kGfRecordLength is a digit (starts_with_digit); any other record, an
// empty or blank one too, is a comment.
// gf_lead_is_line, gf_record_is_line
//   Returns: whether a record led by this first non-blank character, or this
//            record as it stands in the file, is a line record.
//   Ends the program: never.
inline bool gf_lead_is_line(char first_non_blank) {
  return starts_with_digit(std::string_view(&first_non_blank, 1));
}

inline bool gf_record_is_line(std::string_view record) {
  const std::size_t first = record.substr(0, kGfRecordLength).find_first_not_of(' ');
  return first != std::string_view::npos && gf_lead_is_line(record[first]);
}

// Species codes within this distance of the wanted code are kept (the
// single-precision value of 0.001, widened).
inline constexpr double kSpeciesTolerance = static_cast<double>(0.001f);

// species_wanted
//   Returns: true when a line's species code is within kSpeciesTolerance of
//            the wanted one.
//   Ends the program: never.
inline bool species_wanted(double species, double species_code) {
  return std::fabs(species - species_code) <= kSpeciesTolerance;
}

}  // namespace wavepick
