// The suite's line list as wavepick knows it: 190 gf files, each holding one
// slice of wavelength, under the "KGF_DIR" directory. Which slices a range
// touches, what each is named and where it lies; nothing here reads a slice.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace wavepick {

inline constexpr int kGfFileCount = 190;

struct GfFile {
  std::string name;           // 9 characters, e.g. "GF0510.10" or "GFEND.10 "
  double upper_bound_nm = 0;  // the lower bound is the previous file's upper bound
};

// gf_file_table
//   Does:    builds, on first use, the 190 gf files in wavelength order: 10 nm
//            slices up to 1000 nm, 100 nm slices up to 9900 nm, then
//            "GFEND.10" above any wavelength; the bounds are read from the
//            names (characters 3 to 7).
//   Returns: the table.
//   Ends the program: never (the names are fixed and always read).
const std::array<GfFile, kGfFileCount>& gf_file_table();

// first_gf_file, last_gf_file
//   Does:    finds the slice that holds a range end: the first (scanning
//            upward) for the start, the last (scanning downward) for the end,
//            so that an end on a boundary takes both slices around it.
//   Returns: the slice's index (0-based); -1 when no slice holds it (a
//            negative wavelength).
//   Ends the program: never.
int first_gf_file(double lambda1_nm);
int last_gf_file(double lambda2_nm);

// gf_slice_name
//   Returns: the name of slice k (0-based) without its trailing blank, as it
//            stands in the line-list directory ("GFEND.10").
//   Ends the program: never; k must be 0 to kGfFileCount - 1.
std::string gf_slice_name(int k);

// gf_slice_named
//   Returns: the index of the slice with this file name; -1 when no slice is
//            named so.
//   Ends the program: never.
int gf_slice_named(std::string_view file_name);

// line_list_directory
//   Does:    asks for the "KGF_DIR" directory below VELKO.
//   Returns: it without blanks; empty when VELKO is not set (the slices are
//            then looked for in the root).
//   Ends the program: never (the key is known).
std::string line_list_directory();

// gf_slice_path
//   Returns: the path of slice k under directory: directory, "/", its name.
//   Ends the program: never.
std::string gf_slice_path(const std::string& directory, int k);

}  // namespace wavepick
