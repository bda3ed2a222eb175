// Messages with named places: a text of a program's texts table holds
// "{name}" where a value goes, and fill_text puts the values in; decimal_text
// writes the numbers that go there. The values
// of capacities come from the constants that size the tables, so that no
// capacity is written twice.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace velko {

// A name (without braces) and the text that replaces it. The value may be a
// temporary string of the call: it is read before the call returns.
using TextValue = std::pair<std::string_view, std::string_view>;

// fill_text
//   Fills the named places of a message text.
// Returns: the text with every "{name}" replaced by the value of that name. A
//   name without a value, or a brace that opens no name, stays as it stands.
// Ends the program: never.
std::string fill_text(std::string_view text, std::initializer_list<TextValue> values);

// decimal_text
//   A number for a named place: fixed-point with the given decimals, as
//   printf's "%.*f" (1234.5 with 3: "1234.500"), however large the number.
// Returns: the text.
// Ends the program: never.
std::string decimal_text(double value, int decimals);

}  // namespace velko
