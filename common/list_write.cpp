// Free-format records.
#include "list_write.h"

#include <charconv>
#include <cmath>
#include <string>

namespace velko {
namespace {

// Without a precision, std::to_chars writes the shortest digits that read back to the same value
// of T. The caller picks fixed or scientific form.
template <typename T>
std::string shortest(T value, std::chars_format format) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format);
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string list_real(double value, bool single_precision) {
  if (!std::isfinite(value))
    return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
  const double magnitude = std::fabs(value);
  // Zero and magnitudes from 0.001 up to below 1e8 use plain notation. For example, 1e-4 and 1e8
  // both take E notation.
  const bool plain = magnitude == 0.0 || (magnitude >= 1e-3 && magnitude < 1e8);
  const std::chars_format format = plain ? std::chars_format::fixed : std::chars_format::scientific;
  // For a single-precision value, the value is cast to float first so the digits are the float's
  // shortest. For example, 0.1f gives "0.1" rather than the digits of its double.
  std::string text =
      single_precision ? shortest(static_cast<float>(value), format) : shortest(value, format);
  if (plain) {
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  // Scientific: mantissa with a point, exponent as E+NN.
  const std::size_t e = text.find('e');
  // The text is split at the 'e'. For example, "1e+30" gives mantissa "1", which becomes "1.0",
  // and exponent "+30", giving "1.0E+30". Likewise "1.5e-5" becomes "1.5E-05".
  std::string mantissa = text.substr(0, e);
  std::string exponent = text.substr(e + 1);
  if (mantissa.find('.') == std::string::npos) mantissa += ".0";
  const char sign = exponent.front() == '-' ? '-' : '+';
  if (exponent.front() == '-' || exponent.front() == '+') exponent.erase(0, 1);
  if (exponent.size() < 2) exponent.insert(0, 2 - exponent.size(), '0');
  return mantissa + "E" + sign + exponent;
}

std::string list_record(std::span<const OutValue> values) {
  // The record starts with one blank. Texts are appended directly; each number gets its own blank
  // before it.
  std::string record = " ";
  for (const OutValue& value : values) {
    if (const auto* text = std::get_if<std::string_view>(&value)) {
      record += *text;
    } else if (const auto* i = std::get_if<std::int32_t>(&value)) {
      record += ' ';
      record += std::to_string(*i);
    } else if (const auto* f = std::get_if<float>(&value)) {
      record += ' ';
      record += list_real(*f, true);
    } else {
      record += ' ';
      record += list_real(std::get<double>(value), false);
    }
  }
  return record;
}

}  // namespace velko
