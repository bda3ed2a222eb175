// The options ironsift knows after STAR and MODE, and the refusal of any
// other argument there.
#pragma once

#include <array>
#include <string_view>

namespace ironsift {

// One option: its name and how many arguments follow it ("--clip K": one).
// An option with one argument may also be given as NAME=VALUE.
struct KnownOption {
  std::string_view name;
  int argument_count;
};

// Every option ironsift knows. Each option's own parser takes it out of the
// arguments and checks its value (clip_option.h for --clip).
inline constexpr std::array<KnownOption, 3> kKnownOptions = {{
    {"--clip", 1},
    {"--stats", 1},
    {"--all-lines", 0},
}};

// known_option
// Returns: the known option that argument names (as NAME, or NAME=VALUE for an
//   option with one argument); nullptr for any other argument.
// Ends the program: never.
const KnownOption* known_option(std::string_view argument);

// refuse_unknown_arguments
//   Goes through the arguments (argv[1] to argv[argc - 1]): the known options
//   with their arguments are passed over; of the rest, the first two are STAR
//   and MODE.
// Returns: nothing, when every argument is one of those.
// Ends the program: with a usage error (status 2) for an argument that is
//   none of them (a third plain argument, an unknown "--" option, a known one
//   without its arguments): a line naming it, then the usage, both on
//   standard error, before anything is read or written.
void refuse_unknown_arguments(int argc, const char* const* argv);

}  // namespace ironsift
