// wavepick's own messages on standard error: what went wrong beyond what the
// console records say, each line led by "wavepick: ".
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace wavepick {

// A placeholder's name (without braces) and the text that replaces it.
using Placeholder = std::pair<std::string_view, std::string_view>;

// The message text with every "{name}" of the given placeholders replaced by
// its value. A placeholder left without a value stays as written, so that a
// missing value shows in the message instead of vanishing.
std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> values);

// One message line on standard error.
void tell(std::string_view message);

// One message line on standard error, then a stop that reports a failure
// (status 1).
[[noreturn]] void fail(std::string_view message);

}  // namespace wavepick
