// Prints wavepick's gf slice table, one "NAME|UPPER_BOUND_NM" line per slice
// (the last bound as "end"), then, for each "W1 W2" line (nm) on standard
// input, "FIRST LAST": the 0-based slices that hold the range ends. The
// batch's tests hold its own copy of the table against this.
#include <cstdio>
#include <iostream>

#include "gf_slices.h"

int main() {
  const auto& table = wavepick::gf_file_table();
  for (std::size_t k = 0; k < table.size(); ++k) {
    if (k + 1 == table.size()) {
      std::printf("%s|end\n", table[k].name.c_str());
    } else {
      std::printf("%s|%.0f\n", table[k].name.c_str(), table[k].upper_bound_nm);
    }
  }
  double w1 = 0;
  double w2 = 0;
  while (std::cin >> w1 >> w2) {
    std::printf("%d %d\n", wavepick::first_gf_file(w1), wavepick::last_gf_file(w2));
  }
  return 0;
}
