// The line set's fast pass (gf_record_scan.h) against the exact decode.
//
// select_gf_lines goes over a file either way; Fast passes over the records
// the vector check is sure of and converts the sure lines of the wanted
// species from their digits, Exact decodes every record. On the same file
// both must look at the same records, keep the same lines.tmp records and
// stop at the same malformed record with the same text. The fuzz target
// tests/fuzz/fuzz_gf_scan.cpp compares the two ways on random files with the
// same helper (gf_scan_ways.h).
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "gf_record.h"
#include "gf_record_scan.h"
#include "gf_scan_ways.h"
#include "line_set.h"
#include "record_reader.h"
#include "scratch_dir.h"

namespace wavepick {
namespace {

using scan_ways::kernel_difference;
using scan_ways::kRealFeI;
using scan_ways::run_way;
using scan_ways::way_difference;
using scan_ways::WayResult;

namespace fs = std::filesystem;

// Memory-backed where the machine has it: the tests write thousands of files.
class ScratchDirectory {
 public:
  // A new file each time: rewriting one file in place makes some file
  // systems write it out at once, which a test of thousands of files feels.
  std::string file(const std::string& name, const std::string& content) {
    const std::string path = (path_ / (std::to_string(++files_) + name)).string();
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
  const fs::path& path() const { return path_; }

 private:
  test_support::ScratchDir scratch_{"gf_scan_test", test_support::ScratchPlace::Memory};
  fs::path path_ = scratch_.path();
  long files_ = 0;
};

std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// Both ways on the file; returns the exact way's result.
WayResult expect_same_ways(const std::string& path, const LineWanted& wanted,
                           const std::string& what) {
  const WayResult fast = run_way(path, wanted, GfScanWay::Fast);
  const WayResult exact = run_way(path, wanted, GfScanWay::Exact);
  EXPECT_EQ(way_difference(fast, exact), "") << what;
  return exact;
}

// Both kernels (the chosen one, 32-byte vectors on this machine when it has
// AVX2, and the 16-byte one) take the same records of bytes, scanned from
// each record the scan stops at.
void expect_same_kernels(std::string_view bytes, double cod, const std::string& what) {
  ASSERT_EQ(kernel_difference(bytes, cod), "") << what;
}

// The selections each file is run with: everything of a species, a species
// that no record has (so that the fast pass may pass over every line), and a
// narrow range.
const LineWanted kSelections[] = {
    {0.0, 1e30, 26.00}, {0.0, 1e30, 99.99}, {504.40, 504.45, 26.01}, {0.0, 1e30, 22.00}};

std::string with_crlf(const std::string& content) {
  std::string out;
  for (char c : content) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::vector<std::string> real_slices() {
  return {std::string(WAVEPICK_FIXTURE_DIR) + "/GF0510.10",
          std::string(WAVEPICK_EXAMPLES_GF_DIR) + "/GF0410.10",
          std::string(WAVEPICK_EXAMPLES_GF_DIR) + "/GF0500.10",
          std::string(WAVEPICK_EXAMPLES_GF_DIR) + "/GF0510.10"};
}

TEST(FastPass, SameLinesAsTheExactDecodeOnRealSlices) {
  ScratchDirectory scratch;
  long kept = 0;
  for (const std::string& slice : real_slices()) {
    const std::string content = read_whole(slice);
    ASSERT_GT(content.size(), 1000u) << slice;
    std::string no_last_line_end = content;
    while (!no_last_line_end.empty() && no_last_line_end.back() == '\n')
      no_last_line_end.pop_back();
    const std::pair<std::string, std::string> variants[] = {
        {"as is", content}, {"CRLF", with_crlf(content)}, {"no last LF", no_last_line_end}};
    for (const auto& [name, text] : variants) {
      const std::string path = scratch.file("GF.10", text);
      for (const LineWanted& wanted : kSelections) {
        const WayResult exact = expect_same_ways(path, wanted, slice + " " + name);
        EXPECT_EQ(exact.result.malformed_record, 0) << slice;
        kept += static_cast<long>(exact.kept.size());
      }
    }
  }
  EXPECT_GT(kept, 100);  // the comparison saw kept lines
}

TEST(FastPass, IsSureOfTheRecordsOfRealSlices) {
  // The fast pass is what makes the line set fast: it must pass over the
  // real records itself, not leave them to the exact decode.
  for (const std::string& slice : real_slices()) {
    const std::string content = read_whole(slice);
    for (double cod : {99.99, 26.00}) expect_same_kernels(content, cod, slice);
    GfSpeciesFilter filter(99.99);
    long taken = 0, unsure = 0;
    std::string_view rest = content;
    while (!rest.empty()) {
      const GfScan scan = scan_gf_records(rest, 1'000'000, filter);
      taken += scan.records;
      rest.remove_prefix(scan.bytes);
      if (rest.empty()) break;
      const std::size_t line_end = rest.find('\n');
      rest.remove_prefix(line_end == std::string_view::npos ? rest.size() : line_end + 1);
      ++unsure;
    }
    // Only records within the last 128 bytes are left for lack of bytes.
    EXPECT_LE(unsure, 1) << slice << ": " << taken << " taken";
    EXPECT_GT(taken, 50) << slice;
  }
}

TEST(FastPass, StopsAtItsBudgetAndForLackOfBytes) {
  const std::string record = std::string(kRealFeI) + "\n";
  std::string bytes;
  for (int i = 0; i < 10; ++i) bytes += record;
  GfSpeciesFilter filter(99.99);
  GfScan scan = scan_gf_records(bytes, 3, filter);
  EXPECT_EQ(scan.records, 3);
  EXPECT_EQ(scan.bytes, 3 * record.size());
  EXPECT_EQ(scan.stop, GfScanStop::Budget);
  scan = scan_gf_records(std::string_view(bytes).substr(0, 5 * record.size() + 100), 100, filter);
  EXPECT_EQ(scan.records, 5);
  EXPECT_EQ(scan.stop, GfScanStop::NeedBytes);
  // A sure line of the wanted species is handed back, with its length.
  GfSpeciesFilter fe_filter(26.00);
  scan = scan_gf_records(bytes, 100, fe_filter);
  EXPECT_EQ(scan.records, 0);
  EXPECT_EQ(scan.stop, GfScanStop::Wanted);
  EXPECT_EQ(scan.wanted_bytes, record.size());
  // Not sure of a record: it is left to the exact decode.
  const std::string unsure = std::string(kRealFeI).replace(kLogGf.start, 1, "x") + "\n";
  scan = scan_gf_records(record + record + unsure + record, 100, filter);
  EXPECT_EQ(scan.records, 2);
  EXPECT_EQ(scan.bytes, 2 * record.size());
  EXPECT_EQ(scan.stop, GfScanStop::NotSure);
}

TEST(FastPass, SureFieldsHoldTheValuesOfTheExactDecode) {
  // Each form a sure field may take (blanks before, inside and after the
  // digits, a sign, a negative zero), read by the fast pass as an exact
  // decimal, against the exact decode of the field.
  struct Form {
    const char* text;
    std::uint64_t digits;
    int scale;
    bool negative;
  };
  const Form forms[] = {
      {"   42815.855", 42815855, 3, false}, {"  -42815.855", 42815855, 3, true},
      {"  +42815.855", 42815855, 3, false}, {"  42 815.855", 42815855, 3, false},
      {"   42815.85 ", 4281585, 2, false},  {"   42815.8 5", 4281585, 2, false},
      {"-  42815.855", 42815855, 3, true},  {"       0.000", 0, 3, false},
      {"      -0.000", 0, 3, true},         {"        .001", 1, 3, false},
      {"       -.5  ", 5, 1, true},         {"99999999.999", 99999999999, 3, false},
  };
  for (const Form& form : forms) {
    std::string record = kRealFeI;
    record.replace(kEnergy1.start, kEnergy1.width, form.text);
    const std::string bytes = record + "\n" + std::string(kRealFeI) + "\n";
    GfSpeciesFilter filter(99.99);
    ASSERT_EQ(scan_gf_records(bytes, 100, filter).records, 2) << form.text << ": not sure";
    const SureDecimal decimal = sure_field<kEnergy1>(record.data());
    EXPECT_EQ(decimal.digits, form.digits) << form.text;
    EXPECT_EQ(decimal.scale, form.scale) << form.text;
    EXPECT_EQ(decimal.negative, form.negative) << form.text;
    GfLine line;
    ASSERT_EQ(decode_gf_record(record, line), GfRecordKind::Line) << form.text;
    EXPECT_EQ(decimal.value(), line.energy1) << form.text;
    EXPECT_EQ(std::signbit(decimal.value()), std::signbit(line.energy1)) << form.text;
  }
}

// A file of valid real records around one record under test, so that the
// fast pass has the bytes to judge it.
std::string around(const std::string& record) {
  const std::string good = std::string(kRealFeI) + "\n";
  return good + good + good + record + "\n" + good + good + good;
}

TEST(FastPass, EveryColumnReplacedByEveryCharacterClass) {
  ScratchDirectory scratch;
  const std::string base = kRealFeI;
  const char classes[] = {' ', '0', '5', '9', '.', '+',  '-',  'E',  'e',    'D',    'd',
                          'Q', 'x', ',', '/', '*', '\t', '\r', '\0', '\x80', '\xff', '\n'};
  const LineWanted wanted[] = {{0.0, 1e30, 99.99}, {0.0, 1e30, 26.00}};
  for (std::size_t column = 0; column <= base.size(); ++column) {
    for (char c : classes) {
      std::string record = base;
      if (column == base.size()) {
        record += c;
      } else {
        record[column] = c;
      }
      const std::string what = "column " + std::to_string(column) + " char " +
                               std::to_string(static_cast<unsigned char>(c));
      const std::string content = around(record);
      const std::string path = scratch.file("GF.10", content);
      for (const LineWanted& w : wanted) {
        expect_same_ways(path, w, what);
        expect_same_kernels(content, w.species_code, what);
      }
    }
  }
}

TEST(FastPass, RandomEditsOfRealRecords) {
  ScratchDirectory scratch;
  const std::string base = kRealFeI;
  const std::string alphabet = " 0123456789.+-EeDdx\t\r";
  std::mt19937 random(13);
  std::uniform_int_distribution<std::size_t> column(0, 99);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> edits(1, 4);
  for (int i = 0; i < 3000; ++i) {
    std::string record = base;
    for (int e = edits(random); e > 0; --e) record[column(random)] = alphabet[pick(random)];
    const std::string content = around(record);
    const std::string path = scratch.file("GF.10", content);
    expect_same_ways(path, {0.0, 1e30, 99.99}, record);
    expect_same_ways(path, {504.0, 505.0, 26.00}, record);
    expect_same_kernels(content, 99.99, record);
  }
}

TEST(FastPass, NumberFormsOfEachField) {
  // Each field replaced by forms the sure check must leave to the exact
  // decode (implied decimals, exponents, blanks inside, a point elsewhere)
  // and forms it may take; the wavelengths include ties at the F9.3 cut of
  // lines.tmp (a fifth decimal of nm) and the species codes the tolerance edges.
  ScratchDirectory scratch;
  struct Form {
    GfColumn column;
    const char* text;
  };
  const Form forms[] = {
      {kWavelength, "   5044211"},
      {kWavelength, " 5.044211E2"},
      {kWavelength, " 5044211-4"},
      {kWavelength, "  504.42115"},
      {kWavelength, " 504.421150"},
      {kWavelength, "  504.4 211"},
      {kWavelength, "-  504.4211"},
      {kWavelength, "  +504.4211"},
      {kWavelength, "   504.4211"},
      {kWavelength, "         .5"},
      {kWavelength, "           "},
      {kWavelength, "  504.4211-"},
      {kLogGf, "-10.000"},
      {kLogGf, "-9.9995"},
      {kLogGf, " -2017 "},
      {kLogGf, "  1.D-1"},
      {kLogGf, "  - .50"},
      {kLogGf, "-.5    "},
      {kSpecies, " 26.00"},
      {kSpecies, "26.001"},
      {kSpecies, "25.999"},
      {kSpecies, "26.0011"},
      {kSpecies, "  2600"},
      {kSpecies, " 26.0 "},
      {kSpecies, "+26.00"},
      {kSpecies, "2.6E+1"},
      {kSpecies, "      "},
      {kSpecies, " 26.01"},
      {kEnergy1, "   10000.000"},
      {kEnergy1, "    1.0000D4"},
      {kEnergy1, "       1e400"},
      {kEnergy2, "9999999999.9"},
      {kJ1, "  2.5"},
      {kJ1, "   25"},
      {kJ2, "2.5E0"},
      {kGammaRadiative, "  8.1-"},
      {kGammaStark, "-5.41 "},
      {kGammaVanDerWaals, "-7.5 8"},
      {kGammaVanDerWaals, "      "},
      // Sure forms the fast pass keeps lines of, edited from their digits.
      {kSpecies, "2 6.00"},
      {kSpecies, "26.0 "},
      {kLogGf, "- 2.017"},
      {kLogGf, " -0.000"},
      {kLogGf, "-99.999"},
      {kLogGf, "  0.5  "},
      {kEnergy1, "  42 815.855"},
      {kEnergy2, "       0.000"},
      {kGammaRadiative, "  8.1 "},
      {kGammaStark, " -0.00"},
      {kGammaStark, "  -.05"},
      {kWavelength, "   504.4 21"},
      {kWavelength, " 50 4.4211"},
  };
  const LineWanted wanted[] = {
      {0.0, 1e30, 26.00}, {0.0, 1e30, 99.99}, {504.42115, 504.42115, 26.00}, {0.0, 1e30, 26.01}};
  long kept = 0;
  for (const Form& form : forms) {
    std::string record = kRealFeI;
    const std::string text = form.text;
    record.replace(
        form.column.start, form.column.width,
        text.substr(0, form.column.width) +
            std::string(form.column.width - std::min(text.size(), form.column.width), ' '));
    const std::string content = around(record);
    const std::string path = scratch.file("GF.10", content);
    for (const LineWanted& w : wanted) {
      kept += static_cast<long>(expect_same_ways(path, w, record).kept.size());
      expect_same_kernels(content, w.species_code, record);
    }
  }
  EXPECT_GT(kept, 100);
}

TEST(FastPass, RecordRulesAtWindowAndFileEnds) {
  ScratchDirectory scratch;
  const std::string good = std::string(kRealFeI) + "\n";
  std::string content;
  // More than one mapped window, with odd record lengths so that records
  // straddle the window's end; empty records, a record longer than the fast
  // pass looks, one longer than the 1 MiB limit, comments, CRLF records.
  std::mt19937 random(5);
  std::uniform_int_distribution<int> extra(0, 40);
  while (content.size() < (9u << 20)) {
    for (int i = 0; i < 500; ++i) {
      std::string record = kRealFeI;
      record.append(static_cast<std::size_t>(extra(random)), 'z');
      content += record + (i % 7 == 0 ? "\r\n" : "\n");
    }
    content += "\n";
    content += "  comment line of the list\n";
    content += std::string(kRealFeI) + std::string(5000, 'y') + "\n";
  }
  content += std::string(kRealFeI) + std::string((1u << 20) + 10, 'w') + "\n";
  content += good + good;
  content += "   504.4211 -2.017 26.00";  // the last record, without a line end
  const std::string path = scratch.file("GF.10", content);
  for (const LineWanted& w : kSelections) {
    const WayResult exact = expect_same_ways(path, w, "windows");
    EXPECT_EQ(exact.result.malformed_record, 0);
    long records = 0;
    for (char c : content) records += c == '\n';
    EXPECT_EQ(exact.result.records, records + 1);
  }
  // The same file, with a malformed record after the window's end.
  std::string malformed = content;
  const std::size_t at = malformed.find('\n', 5u << 20) + 1 + kLogGf.start;
  malformed[at] = 'x';
  const std::string bad_path = scratch.file("GF.10", malformed);
  const WayResult exact = expect_same_ways(bad_path, {0.0, 1e30, 99.99}, "malformed");
  long before = 0;
  for (std::size_t i = 0; i < at; ++i) before += malformed[i] == '\n';
  EXPECT_EQ(exact.result.malformed_record, before + 1);
}

TEST(FastPass, ReadsABufferedFileTheSameWay) {
  // A file that is not mapped (every mapping window is taken by other open
  // readers, as with many files open at once) is read into a buffer; the fast
  // pass takes its records from there.
  ScratchDirectory scratch;
  std::string content;
  for (int i = 0; i < 30000; ++i) content += std::string(kRealFeI) + "\n";
  content[static_cast<std::size_t>(20000 * 161 + 30)] = 'x';  // record 20001 is malformed
  const std::string file = scratch.file("GF.10", content);
  const WayResult mapped = run_way(file, {0.0, 1e30, 26.00}, GfScanWay::Exact);
  for (GfScanWay way : {GfScanWay::Fast, GfScanWay::Exact}) {
    std::vector<velko::RecordReader> holders;
    for (;;) {
      holders.push_back(velko::RecordReader::open_file(file, 11, false));
      if (!holders.back().is_mapped()) break;
      ASSERT_LT(holders.size(), 1000u) << "every reader was mapped";
    }
    velko::RecordReader& buffered = holders.back();
    WayResult run;
    run.result = select_gf_lines(buffered, {0.0, 1e30, 26.00}, way,
                                 [&](std::string_view record) { run.kept.emplace_back(record); });
    EXPECT_EQ(run.result.records, mapped.result.records);
    EXPECT_EQ(run.result.malformed_record, 20001);
    EXPECT_EQ(run.result.malformed_text, mapped.result.malformed_text);
    EXPECT_EQ(run.kept, mapped.kept);
  }
}

TEST(FastPass, AFileCutShortWhileItIsReadEndsWhereItWasCut) {
  // Another program truncates the gf file while the line set reads it (here:
  // when the first line is kept). The records before the cut are read, the
  // file then ends as one that cannot be read further, and nothing crashes.
  ScratchDirectory scratch;
  std::string content;
  for (int i = 0; i < 40000; ++i) {
    std::string record = kRealFeI;
    if (i == 100) record.replace(kSpecies.start, kSpecies.width, " 26.01");
    content += record + "\n";
  }
  const std::size_t cut = (2u << 20) + 1000;  // inside the first mapped window
  for (GfScanWay way : {GfScanWay::Fast, GfScanWay::Exact}) {
    const std::string path = scratch.file("GF.10", content);
    velko::RecordReader gf = velko::RecordReader::open_file(path, 11, false);
    int kept = 0;
    const GfFileResult result = select_gf_lines(gf, {0.0, 1e30, 26.01}, way, [&](std::string_view) {
      if (kept++ == 0) {
        ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cut)), 0);
      }
    });
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(result.malformed_record, 0);
    EXPECT_EQ(result.records, static_cast<long>(cut / (content.size() / 40000)));
  }
}

TEST(FastPass, AtMostAMillionRecordsOfAFileAreLookedAt) {
  ScratchDirectory scratch;
  // A million comment records, then a malformed line record that must not be
  // looked at; with one comment fewer it is record 1,000,000 and reported.
  std::string comments;
  for (long i = 0; i < kMaxRecordsPerGfFile - 1; ++i) comments += "c\n";
  const std::string malformed = "   504.4211 -2.0x7 26.00\n";
  const std::string past = scratch.file("past.10", comments + "c\n" + malformed);
  const std::string at = scratch.file("at.10", comments + malformed);
  for (GfScanWay way : {GfScanWay::Fast, GfScanWay::Exact}) {
    const WayResult beyond = run_way(past, {0.0, 1e30, 26.00}, way);
    EXPECT_EQ(beyond.result.records, kMaxRecordsPerGfFile);
    EXPECT_EQ(beyond.result.malformed_record, 0);
    const WayResult last = run_way(at, {0.0, 1e30, 26.00}, way);
    EXPECT_EQ(last.result.malformed_record, kMaxRecordsPerGfFile);
  }
}

}  // namespace
}  // namespace wavepick
