// The two ways the line set goes over a gf file, side by side: the fast pass
// (gf_record_scan.h) must look at the same records, keep the same lines.tmp
// records and stop at the same malformed record as the exact decode. Shared
// by the unit tests (gf_record_scan_test.cpp) and the fuzz target
// (tests/fuzz/fuzz_gf_scan.cpp); nothing here depends on a test framework.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "line_set.h"

namespace wavepick::scan_ways {

// A real Fe I record of the gf list (see fixtures/README.md for its source).
inline constexpr const char* kRealFeI =
    "   504.4211 -2.017 26.00   42815.855  5.0 4s6D5s e7D   22996.674  4.0 5Dsp3P z7F"
    "  8.18 -5.41 -7.58FW   0 0  0 0.000  0 0.000                     1585 1493     0";

// What one way made of a file.
struct WayResult {
  GfFileResult result;
  std::vector<std::string> kept;  // the lines.tmp records, in order
};

// Goes over the file at path one way (as unit 11).
WayResult run_way(const std::string& path, const LineWanted& wanted, GfScanWay way);

// What differs between the results of the two ways, or an empty text when
// they agree.
std::string way_difference(const WayResult& fast, const WayResult& exact);

// Scans bytes with both kernels of the fast pass (the one chosen for this
// processor and the 16-byte one), from the start and again from after each
// record a scan stops at; what differs, or an empty text when they agree.
std::string kernel_difference(std::string_view bytes, double cod);

}  // namespace wavepick::scan_ways
