// Messages with named places: a text of a program's texts table holds
// "{name}" where a value goes, and fill_text puts the values in. The values
// of capacities come from the constants that size the tables, so that no
// capacity is written twice.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace velko {

using TextValue = std::pair<std::string_view, std::string>;

// The text with every "{name}" replaced by the value of that name. A name
// without a value, or a brace that opens no name, stays as it stands.
std::string fill_text(std::string_view text, std::initializer_list<TextValue> values);

}  // namespace velko
