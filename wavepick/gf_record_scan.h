// The fast pass of the line set over the gf records at hand: it checks the
// character classes of all the numeric columns of a record at once with
// vector instructions, finds the record's line end in the same pass, and
// takes (passes over) the records that it is sure the exact decode would pass
// over: comments, and line records whose every numeric field is well formed
// and whose species is not the wanted one. It stops at a sure line record of
// the wanted species, which the caller converts from its digits (sure_field
// below), and at the first record it is not sure of, which the caller then
// reads and decodes the exact way.
//
// That it gives what the exact decode gives is tested in
// tests/wavepick/gf_record_scan_test.cpp (every column replaced by every
// character class, number forms of each field, random edits, window and file
// ends, real slices) and fuzzed by tests/fuzz/fuzz_gf_scan.cpp, both through
// tests/wavepick/gf_scan_ways.h.
//
// A record is sure when it ends in a line feed past the numeric columns and
// each numeric field has the form that the suite's programs write: the point
// in its column (w - d from the field's start), a digit right after it and
// then digits or blanks, and before it only blanks and digits with at most a
// sign, and nothing but blanks before the sign. Such a field always decodes
// (blanks count for nothing, and it holds a digit). Any other form, even a
// valid one (an exponent, implied decimals, a point elsewhere), goes the
// exact way.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "gf_record.h"
#include "powers_of_ten.h"

namespace wavepick {

// Tells, for the six characters of a well-formed species field, whether the
// line is of the wanted species. The answers are remembered per field text:
// a gf slice holds few species, so nearly every record is answered from a
// small table without converting its field.
class GfSpeciesFilter {
 public:
  explicit GfSpeciesFilter(double cod) : cod_(cod) {}

  // wanted
  //   Returns: whether the species field (its six characters, followed by
  //            at least two more readable ones) is the wanted species.
  //   Ends the program: never.
  bool wanted(const char* field) {
    std::uint64_t key = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&key, field, sizeof key);
      key &= (std::uint64_t{1} << (8 * kFieldWidth)) - 1;
    } else {
      for (std::size_t i = 0; i < kFieldWidth; ++i) {
        key |= static_cast<std::uint64_t>(static_cast<unsigned char>(field[i])) << (8 * i);
      }
    }
    key |= kFilled;
    // The entry is the top byte of the key times 2^64 divided by the golden
    // ratio (Fibonacci hashing): every byte of the key moves that byte, so
    // the few species texts of a slice spread over the 256 entries. For
    // " 26.00" the key is 0x800030302e363220 (the bytes in reverse, and the
    // filled bit), the product 0xf3f0e1fe67f99ca0 and the entry 0xf3 = 243;
    // " 26.01" (key 0x800031302e363220) differs in one byte and gives
    // 0x3e6cf6fe67f99ca0, entry 62: its low bytes are those of " 26.00",
    // which is why the top byte is taken. Two texts that share an entry only
    // cost a new decision: the entry keeps the whole key it answers for.
    Entry& entry = entries_[static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 56)];
    if (entry.key != key) {
      entry.key = key;
      entry.wanted = decide(field);
    }
    return entry.wanted;
  }

 private:
  static constexpr std::size_t kFieldWidth = 6;
  static constexpr std::uint64_t kFilled = std::uint64_t{1} << 63;  // never set in an empty entry
  struct Entry {
    std::uint64_t key = 0;
    bool wanted = false;
  };
  bool decide(const char* field) const;

  double cod_;
  std::array<Entry, 256> entries_{};
};

// A numeric field of a record that the fast pass took as sure (see above:
// blanks, at most a leading sign, digits, the point in its column, digits
// and blanks) as the exact decimal it holds: blanks count for nothing, as in
// every Fw.d field, so its digits read as one integer, divided by ten to the
// number of digits after the point, with the sign. The integer has fewer than
// 16 digits and the power of ten is exact, so the one division of value()
// rounds exactly as the exact decode does.
struct SureDecimal {
  std::uint64_t digits = 0;
  int scale = 0;  // digits after the point
  bool negative = false;

  double value() const {
    const double magnitude =
        static_cast<double>(digits) / velko::kPowersOfTen[static_cast<std::size_t>(scale)];
    return negative ? -magnitude : magnitude;
  }
};

// sure_field
//   Does:    reads the field Column of a sure record. Every character is
//            looked at the same way, without a branch that depends on it
//            (the lengths of the numbers vary from record to record).
//   Returns: the field as its exact decimal.
//   Ends the program: never.
template <const GfColumn& Column>
inline SureDecimal sure_field(const char* record) {
  constexpr std::size_t kPoint =
      Column.start + Column.width - static_cast<std::size_t>(Column.decimals) - 1;
  constexpr std::size_t kEnd = Column.start + Column.width;
  std::uint64_t digits = 0;
  unsigned negative = 0;
#pragma GCC unroll 16
  for (std::size_t c = Column.start; c < kPoint; ++c) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(record[c])) - '0';
    digits = digit < 10 ? digits * 10 + digit : digits;
    negative |= static_cast<unsigned>(record[c] == '-');
  }
  unsigned decimals = 0;
#pragma GCC unroll 16
  for (std::size_t c = kPoint + 1; c < kEnd; ++c) {
    const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(record[c])) - '0';
    digits = digit < 10 ? digits * 10 + digit : digits;
    decimals += static_cast<unsigned>(digit < 10);
  }
  return {digits, static_cast<int>(decimals), negative != 0};
}

constexpr bool sure_fields_convert_exactly() {
  for (const GfColumn& column : kGfNumericColumns) {
    if (column.width > 16) return false;  // at most 15 digits besides the point
  }
  return true;
}
static_assert(sure_fields_convert_exactly(), "a sure field's digits stay below 2^53");

enum class GfScanStop {
  NotSure,    // the next record is to be read the exact way
  NeedBytes,  // the bytes at hand end before the next record can be judged
  Budget,     // as many records as asked for were taken
  Wanted,     // the next record is a sure line record of the wanted species
};

struct GfScan {
  std::size_t bytes = 0;  // taken, up to and including the last line feed taken
  long records = 0;       // taken
  GfScanStop stop = GfScanStop::NotSure;
  // With Wanted: the next record's bytes, up to and including its line feed.
  // Every numeric field of it has the sure form, so it decodes; the caller
  // converts what it needs and takes the record itself.
  std::size_t wanted_bytes = 0;
};

// scan_gf_records
//   Does:    takes records from the start of bytes (which starts at a
//            record), at most budget of them, with the kernel for the
//            processor at hand; the second form with the kernel named:
//            Chosen is the first form's, Vector16 the one with 16-byte
//            vectors that runs on every processor (tests compare the two).
//   Returns: what was taken and why it stopped (GfScan).
//   Ends the program: never.
GfScan scan_gf_records(std::string_view bytes, long budget, GfSpeciesFilter& filter);

enum class GfScanKernel { Chosen, Vector16 };
GfScan scan_gf_records(std::string_view bytes, long budget, GfSpeciesFilter& filter,
                       GfScanKernel kernel);

}  // namespace wavepick
