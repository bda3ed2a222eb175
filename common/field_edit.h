// Output edits of single fields: Iw, Fw.d and Aw.
//
// Fw.d rounds the exact decimal expansion of the binary value: the expansion
// is cut after the d-th decimal and rounded up in magnitude when the next digit
// is 5 or more (half away from zero, unlike printf's ties-to-even). A float is
// expanded from its own value. A value whose sign bit is set keeps its minus
// sign even when it rounds to zero ("-0.0"): a deleted line is marked by a
// negative width, and that mark must survive a width that rounds to zero.
// A value that does not fit (or is not finite) gives w asterisks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velko {

// edit_integer, edit_real, edit_text
//   Iw, Fw.d, Aw: appends the field to out (Aw: the text right-justified
//   in w characters, or its first w characters when it is longer).
// Returns: nothing; a value that does not fit gives w asterisks.
// Ends the program: never.
void edit_integer(std::string& out, std::int64_t value, int width);
void edit_real(std::string& out, double value, int width, int decimals);
void edit_text(std::string& out, std::string_view text, int width);

// edit_real_exact
//   Fw.d always through the exact decimal expansion (printf with every digit
//   of the binary value), appended to out. edit_real gives the same text, and
//   takes a fast path of plain double arithmetic when the value is clearly
//   away from a rounding tie.
// Returns: nothing.
// Ends the program: never.
void edit_real_exact(std::string& out, double value, int width, int decimals);

// edit_decimal
//   Fw.d of the exact decimal number (negative ? -1 : 1) * digits / 10^scale
//   whose decimals fit the field's (scale <= decimals), with digits *
//   10^(decimals - scale) below 2^50, written into the width characters at
//   field: the text that edit_real gives for the double nearest to that
//   number, and for ten times the double nearest to a tenth of it, as both lie
//   well within half a unit of the field's last decimal from it (a negative
//   zero keeps its sign).
// Returns: false outside those bounds and for asterisks; the caller then
//   edits the value into the field.
// Ends the program: never.
bool edit_decimal(char* field, bool negative, std::uint64_t digits, int scale, int width,
                  int decimals);

// edit_real, edit_integer (returning the field)
// Returns: the field alone, for tests and single uses.
// Ends the program: never.
std::string edit_real(double value, int width, int decimals);
std::string edit_integer(std::int64_t value, int width);

}  // namespace velko
