/*
 * Matches each argument after the program name against the known options and refuses, with a usage
 * error, anything that is neither one of them, its argument, nor one of the first two plain
 * arguments.
 */
#include "known_options.h"

#include <string>

#include "messages.h"
#include "program_end.h"
#include "text_fill.h"
#include "texts.h"
#include "usage_text.h"

namespace ironsift {
namespace {

[[noreturn]] void refuse(std::string_view message_text, std::string_view argument) {
  velko::say(velko::fill_text(message_text, {{"argument", argument}}));
  velko::note(kUsageText);
  velko::stop_program(velko::kExitUsageError);
}

}  // namespace

const KnownOption* known_option(std::string_view argument) {
  for (const KnownOption& option : kKnownOptions) {
    if (argument == option.name) return &option;
    // The NAME=VALUE form is accepted only for options taking one argument; "--clip=" matches too,
    // with an empty value.
    if (option.argument_count == 1 && argument.size() > option.name.size() &&
        argument.starts_with(option.name) && argument[option.name.size()] == '=') {
      return &option;
    }
  }
  return nullptr;
}

void refuse_unknown_arguments(int argc, const char* const* argv) {
  int plain = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i] == nullptr ? std::string_view() : argv[i];
    if (const KnownOption* option = known_option(argument)) {
      // NAME=VALUE carries its own value, so no following argument is skipped.
      if (argument != option->name) continue;  // NAME=VALUE
      // With argc 4 and "--clip" at i 3, 3 + 1 >= 4 means its value is missing.
      if (i + option->argument_count >= argc) refuse(texts::kOptionWithoutArgument, argument);
      i += option->argument_count;
      continue;
    }
    if (argument.starts_with("--")) refuse(texts::kUnknownOption, argument);
    // Plain arguments are STAR and MODE; a third is refused.
    if (++plain > 2) refuse(texts::kUnknownArgument, argument);
  }
}

}  // namespace ironsift
