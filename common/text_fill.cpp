/*
 * fill_text copies the text piece by piece, putting the last matching value in each "{name}" it
 * finds. decimal_text asks snprintf for the length first, then formats into a string of that size.
 */
#include "text_fill.h"

#include <cstdio>

namespace velko {

std::string fill_text(std::string_view text, std::initializer_list<TextValue> values) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    // An unmatched '{' or a '{' with no '}' after it ends the search, and the rest is copied as it
    // stands.
    if (open == std::string_view::npos) break;
    const std::size_t close = text.find('}', open + 1);
    if (close == std::string_view::npos) break;
    out.append(text.substr(at, open - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const TextValue* found = nullptr;
    for (const TextValue& v : values) {
      // The loop does not stop at the first match, so with a name given twice the last value wins.
      if (v.first == name) found = &v;
    }
    if (found != nullptr) {
      out += found->second;
      at = close + 1;
    } else {
      // Only the brace is written and the scan goes on after it. For "{a{b}", the name "a{b"
      // matches nothing, and "{b}" is then filled.
      out += '{';
      at = open + 1;
    }
  }
  out.append(text.substr(at));
  return out;
}

std::string decimal_text(double value, int decimals) {
  // A null buffer only measures the length. A negative result means failure and gives an empty
  // text.
  const int size = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  if (size <= 0) return std::string();
  // One extra byte holds snprintf's terminating NUL, which resize then drops.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

}  // namespace velko
