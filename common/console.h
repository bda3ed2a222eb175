// The console: records out, lines and single keys in.
//
// Records go to standard output, each ended by a line feed; standard output is
// flushed before any console input so that a prompt is always seen first.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "layout.h"
#include "values.h"

namespace velko::console {

// write_record
//   Writes the record on standard output, ended by a line feed.
// Returns: nothing.
// Ends the program: with the record layer's report (write failure, unit 6,
//   status 2) when standard output cannot be written (a closed pipe, a full
//   disk behind a redirection).
void write_record(std::string_view record);

// write_formatted
//   Writes the values through the layout (formatted_io.h) as one or more
//   console records.
// Returns: nothing.
// Ends the program: as write_record, when standard output cannot be written.
void write_formatted(const Layout& layout, std::span<const OutValue> values);
inline void write_formatted(const Layout& layout, std::initializer_list<OutValue> values) {
  write_formatted(layout, std::span<const OutValue>(values.begin(), values.size()));
}

// write_list
//   Writes the values as one free-format console record (list_write.h).
// Returns: nothing.
// Ends the program: as write_record, when standard output cannot be written.
void write_list(std::span<const OutValue> values);
inline void write_list(std::initializer_list<OutValue> values) {
  write_list(std::span<const OutValue>(values.begin(), values.size()));
}

// read_line
//   Reads one line from standard input into line, without its line end (LF
//   or CRLF); standard output is flushed first.
// Returns: true with a line (a last line without a line end included); false
//   at end of input with nothing read.
// Ends the program: with the record layer's report (read failure, unit 5,
//   status 2) when standard input cannot be read.
bool read_line(std::string& line);

// read_key
//   The one-key question. On a terminal: one key press, taken in raw mode
//   without echo and without Enter; the terminal's mode is restored
//   afterwards and on every exit path, signals included. When standard input
//   is not a terminal: the next character of the stream, skipping line ends
//   so that scripts can answer one key per line.
// Returns: the key.
// Ends the program: at end of input, with a message on standard error and
//   status kExitStopFailure (1), nothing written.
char read_key();

}  // namespace velko::console
