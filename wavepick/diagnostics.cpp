/*
 * Builds message text by filling {name} placeholders and writes diagnostic lines to standard
 * error, each led by a fixed prefix. fail tells its message, then stops the program with a failure
 * status.
 */
#include "diagnostics.h"

#include <cstdio>
#include <string>

#include "outcome.h"
#include "program_end.h"
#include "texts.h"

namespace wavepick {

// Copies the text up to each brace and replaces each {name} with its value, resuming after the
// closing brace: "from {w1} to {x}" with w1 = "5" gives "from 5 to {x}".
std::string fill_placeholders(std::string_view text, std::initializer_list<Placeholder> values) {
  std::string filled;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('{', at);
    const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
    // A '{' with no later '}', or no '{' at all, ends the scan, and the rest is copied as it
    // stands.
    if (close == std::string_view::npos) break;
    filled.append(text, at, open - at);
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const Placeholder* match = nullptr;
    for (const Placeholder& value : values) {
      // The loop does not stop at a match, so with a repeated name the last value wins.
      if (value.first == name) match = &value;
    }
    if (match != nullptr) {
      filled.append(match->second);
    } else {
      filled.append(text, open, close - open + 1);
    }
    at = close + 1;
  }
  if (at < text.size()) filled.append(text, at);
  return filled;
}

void tell(std::string_view message) {
  // Console records written so far come first when both streams go to one place.
  std::fflush(stdout);
  std::string line(texts::kDiagnosticPrefix);
  line += message;
  line += '\n';
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

void fail(std::string_view message) {
  tell(message);
  velko::stop_program(velko::kExitStopFailure);
}

}  // namespace wavepick
