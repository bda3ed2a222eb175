// The programs' own messages on standard error, beside the console records:
// what went wrong or what the program passes over, in plain words.
//
// Every line is written whole, after the console records written so far are
// flushed, so that it appears in its place among them when both streams go to
// one place. The program's name, put first by say and fail, is set once by
// main.
#pragma once

#include <string_view>

namespace velko {

// set_program_name
//   Sets the name that say and fail put first ("ironsift", "wavepick").
// Returns: nothing.
// Ends the program: never.
void set_program_name(std::string_view name);

// say
//   One line "<program>: <message>" on standard error.
// Returns: nothing.
// Ends the program: never.
void say(std::string_view message);

// warn
//   One line "Warning: <message>" on standard error, for something the
//   program passes over and goes on.
// Returns: nothing.
// Ends the program: never.
void warn(std::string_view message);

// note
//   The text as it stands on standard error, ended by a line end (a text
//   that ends in one gets no second): further lines of a message, the usage,
//   what a click in the plot did.
// Returns: nothing.
// Ends the program: never.
void note(std::string_view text);

// fail
//   say(message), then a stop that reports a failure.
// Returns: never.
// Ends the program: always, with kExitStopFailure (1) (program_end.h).
[[noreturn]] void fail(std::string_view message);

}  // namespace velko
