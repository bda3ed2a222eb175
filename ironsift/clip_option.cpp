/*
 * Handles the --clip option before the other arguments are read. take_clip_option removes either
 * form of the option from argv and checks K with parse_clip_factor. refuse_clip_outside_plot_modes
 * then refuses the option once the run mode is known. Each failure writes one line and stops with
 * the usage status.
 */
#include "clip_option.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "program_end.h"
#include "text_fill.h"
#include "texts.h"
#include "warnings.h"

namespace ironsift {

namespace {

// It never returns, so callers need no value after a failed check.
[[noreturn]] void usage_error(const std::string& message) {
  say(message);
  velko::stop_program(velko::kExitUsageError);
}

}  // namespace

std::optional<double> parse_clip_factor(std::string_view text) {
  // The rule of the batch's clip column: digits with at most one decimal
  // point, at least one digit, nothing else (no sign, exponent, blank, hex or
  // "inf"), so that a K the batch refuses is refused here too.
  if (text.empty() || text.size() > 64) return std::nullopt;
  int digits = 0;
  int points = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  // Example: "2.5" passes, "." has no digit, and "1.2.3" has two points.
  if (digits == 0 || points > 1) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  // Only digits and at most one point reach strtod, so it sees no sign, exponent or hex form;
  // errno catches a value out of range.
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size() || errno != 0) return std::nullopt;
  // Zero ("0", "0.0") passes the character check and is refused here.
  if (!std::isfinite(value) || !(value > 0.0)) return std::nullopt;
  return value;
}

ClipRequest take_clip_option(int& argc, char** argv) {
  ClipRequest clip;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] == nullptr ? std::string_view() : argv[i];
    std::optional<std::string_view> value;
    if (argument == texts::kClipOption) {
      if (i + 1 >= argc || argv[i + 1] == nullptr) usage_error(std::string(texts::kClipMissing));
      // The value is consumed here, so it is not kept as an ordinary argument.
      value = argv[++i];
    } else if (argument.size() > texts::kClipOption.size() &&
               argument.starts_with(texts::kClipOption) &&
               argument[texts::kClipOption.size()] == '=') {
      value = argument.substr(texts::kClipOption.size() + 1);
    } else {
      argv[kept++] = argv[i];
      continue;
    }
    // The repeat is checked before K is parsed, so it is reported as a repeat even when its value
    // is bad.
    if (clip.given) usage_error(std::string(texts::kClipTwice));
    const std::optional<double> k = parse_clip_factor(*value);
    if (!k) {
      usage_error(velko::fill_text(texts::kClipBad, {{"value", *value}}));
    }
    clip.given = true;
    clip.k = *k;
  }
  argc = kept;
  if (argv != nullptr) argv[argc] = nullptr;
  return clip;
}

void refuse_clip_outside_plot_modes(const ClipRequest& clip, char run_mode) {
  if (clip.given && run_mode != 'w' && run_mode != 'c') {
    usage_error(std::string(texts::kClipModeI));
  }
}

}  // namespace ironsift
