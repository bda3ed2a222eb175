/*
 * Runs a gf file through select_gf_lines one way at a time and reports, as text, how the fast pass
 * and the exact decode differ. kernel_difference also checks the two scan kernels against each
 * other over one byte range. An empty text always means no difference was found.
 */
#include "gf_scan_ways.h"

#include "gf_record_scan.h"
#include "record_reader.h"

namespace wavepick::scan_ways {

WayResult run_way(const std::string& path, const LineWanted& wanted, GfScanWay way) {
  // The file is opened as unit 11, as in the header's description of run_way.
  velko::RecordReader gf = velko::RecordReader::open_file(path, 11, false);
  WayResult run;
  // The callback copies each kept record, so kept holds the lines.tmp records in the order
  // select_gf_lines hands them over.
  run.result = select_gf_lines(gf, wanted, way,
                               [&](std::string_view record) { run.kept.emplace_back(record); });
  return run;
}

std::string way_difference(const WayResult& fast, const WayResult& exact) {
  std::string difference;
  auto differs = [&](const std::string& what, const std::string& f, const std::string& e) {
    difference += what + ": fast " + f + ", exact " + e + "\n";
  };
  if (fast.result.records != exact.result.records) {
    differs("records looked at", std::to_string(fast.result.records),
            std::to_string(exact.result.records));
  }
  if (fast.result.malformed_record != exact.result.malformed_record) {
    differs("malformed record", std::to_string(fast.result.malformed_record),
            std::to_string(exact.result.malformed_record));
  }
  if (fast.result.malformed_text != exact.result.malformed_text) {
    differs("malformed text", '"' + fast.result.malformed_text + '"',
            '"' + exact.result.malformed_text + '"');
  }
  if (fast.kept.size() != exact.kept.size()) {
    differs("kept lines", std::to_string(fast.kept.size()), std::to_string(exact.kept.size()));
  }
  // Lines are compared only up to the shorter list, so a count mismatch still shows the first
  // differing line. Only that first differing line is reported.
  for (std::size_t i = 0; i < fast.kept.size() && i < exact.kept.size(); ++i) {
    if (fast.kept[i] != exact.kept[i]) {
      differs("kept line " + std::to_string(i + 1), '"' + fast.kept[i] + '"',
              '"' + exact.kept[i] + '"');
      break;
    }
  }
  return difference;
}

std::string kernel_difference(std::string_view bytes, double cod) {
  GfSpeciesFilter chosen_filter(cod), vector16_filter(cod);
  std::size_t offset = 0;
  while (!bytes.empty()) {
    const GfScan chosen = scan_gf_records(bytes, 1'000'000, chosen_filter, GfScanKernel::Chosen);
    const GfScan vector16 =
        scan_gf_records(bytes, 1'000'000, vector16_filter, GfScanKernel::Vector16);
    // Every field of the two scans must match; the returned text gives the byte offset where that
    // scan started.
    if (chosen.bytes != vector16.bytes || chosen.records != vector16.records ||
        chosen.stop != vector16.stop || chosen.wanted_bytes != vector16.wanted_bytes) {
      return "the kernels differ on the scan from byte " + std::to_string(offset) + ": bytes " +
             std::to_string(chosen.bytes) + " and " + std::to_string(vector16.bytes) +
             ", records " + std::to_string(chosen.records) + " and " +
             std::to_string(vector16.records) + ", stops " +
             std::to_string(static_cast<int>(chosen.stop)) + " and " +
             std::to_string(static_cast<int>(vector16.stop));
    }
    // The chosen scan's byte count is taken, then the record it stopped at is skipped up to and
    // including its '\n'. With no '\n' left, the rest is dropped, so the loop always ends, even
    // when a scan takes zero bytes.
    bytes.remove_prefix(chosen.bytes);
    offset += chosen.bytes;
    const std::size_t line_end = bytes.find('\n');
    const std::size_t skipped = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
    bytes.remove_prefix(skipped);
    offset += skipped;
  }
  return {};
}

}  // namespace wavepick::scan_ways
