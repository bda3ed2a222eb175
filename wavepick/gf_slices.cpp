/*
 * Builds a fixed table of 190 gf slice names with their upper bounds in nanometres on first use,
 * and answers lookups on it: which slice holds a wavelength, a slice's trimmed name, and its path.
 * Every lookup goes through gf_file_table, so the table exists before it is read. Slice k runs
 * from the previous slice's upper bound (0 for slice 0) to its own.
 */
#include "gf_slices.h"

#include <cstdio>

#include "directory_keys.h"
#include "layout.h"
#include "padded_text.h"
#include "record_reader.h"
#include "texts.h"

namespace wavepick {
namespace {

// The upper bound of the last file, above any wavelength.
constexpr double kLastFileBound = 1.0e99;

std::array<GfFile, kGfFileCount> build_gf_file_table() {
  std::array<GfFile, kGfFileCount> table;
  char name[16];
  // Entry k-1 gets bound 10k up to k=100 (k=51 gives "GF0510.10"), then 1000+100(k-100), so k=189
  // gives "GF9900.10".
  for (int k = 1; k <= kGfFileCount - 1; ++k) {
    // 10 nm slices up to 1000 nm, then 100 nm slices up to 9900 nm.
    const int bound = k <= 100 ? 10 * k : 1000 + 100 * (k - 100);
    std::snprintf(name, sizeof name, "GF%04d.10", bound);
    table[static_cast<std::size_t>(k - 1)].name = name;
  }
  // The trailing blank keeps the name nine characters; gf_slice_name and gf_slice_named trim it.
  table[kGfFileCount - 1].name = "GFEND.10 ";
  // The bounds are the numbers written in the names.
  const velko::Layout bound_layout(texts::kGfBoundLayout);
  for (int k = 0; k < kGfFileCount - 1; ++k) {
    GfFile& file = table[static_cast<std::size_t>(k)];
    velko::read_formatted_text(file.name, bound_layout, {&file.upper_bound_nm},
                               velko::Handled::Nothing);
  }
  table[kGfFileCount - 1].upper_bound_nm = kLastFileBound;
  return table;
}

double lower_bound_of(int index) {
  return index == 0 ? 0.0 : gf_file_table()[static_cast<std::size_t>(index - 1)].upper_bound_nm;
}

double upper_bound_of(int index) {
  return gf_file_table()[static_cast<std::size_t>(index)].upper_bound_nm;
}

// Both ends count, so 510 nm lies in slice 50 (500-510) and slice 51 (510-520): first_gf_file
// returns 50, last_gf_file returns 51.
bool slice_holds(int index, double lambda_nm) {
  return lower_bound_of(index) <= lambda_nm && lambda_nm <= upper_bound_of(index);
}

}  // namespace

const std::array<GfFile, kGfFileCount>& gf_file_table() {
  // A function-local static, built once on the first call and shared by every later call.
  static const std::array<GfFile, kGfFileCount> table = build_gf_file_table();
  return table;
}

int first_gf_file(double lambda1_nm) {
  for (int k = 0; k < kGfFileCount; ++k) {
    if (slice_holds(k, lambda1_nm)) return k;
  }
  return -1;
}

int last_gf_file(double lambda2_nm) {
  for (int k = kGfFileCount - 1; k >= 0; --k) {
    if (slice_holds(k, lambda2_nm)) return k;
  }
  return -1;
}

std::string gf_slice_name(int k) {
  return std::string(velko::trimmed(gf_file_table()[static_cast<std::size_t>(k)].name));
}

int gf_slice_named(std::string_view file_name) {
  for (int k = 0; k < kGfFileCount; ++k) {
    if (velko::trimmed(gf_file_table()[static_cast<std::size_t>(k)].name) == file_name) return k;
  }
  return -1;
}

std::string line_list_directory() {
  return std::string(velko::trimmed(suite_directory("KGF_DIR")));
}

std::string gf_slice_path(const std::string& directory, int k) {
  return directory + "/" + gf_slice_name(k);
}

}  // namespace wavepick
