// The two informational arguments that both programs answer before anything
// else: "--help" prints the usage, "--version" the program's name and version.
#pragma once

#include <string_view>

namespace velko {

// program_version
// Returns: the version of both programs, set by the build from the project
//   version.
// Ends the program: never.
std::string_view program_version();

// What an informational argument asks for; None for every other command line.
enum class InfoRequest { None, Help, Version };

// info_request
// Returns: Help or Version only when the command line is exactly one
//   argument, "--help" or "--version"; None for any other command line (more
//   arguments, other spellings), which is left to the program.
// Ends the program: never.
InfoRequest info_request(int argc, const char* const* argv);

// answer_info_request
//   Called first thing in main: for "--help" writes the usage text, for
//   "--version" the record "<program> <version>", on standard output.
// Returns: for every other command line, having done nothing.
// Ends the program: after answering "--help" or "--version", with status 0
//   before any file, variable or further argument is read (status 2 with
//   the write-failure report when standard output cannot be written).
void answer_info_request(int argc, const char* const* argv, std::string_view program,
                         std::string_view usage);

}  // namespace velko
