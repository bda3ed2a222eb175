// The checks a run makes before its stages change anything, each rule in one
// place, shared by the real run and by "wavepick --check", which makes them
// and nothing else: it writes no file and starts no program.
#pragma once

#include "run_parameters.h"

namespace wavepick {

// The arguments a run needs.
inline constexpr int kRunArguments = 8;

// Fewer than eight arguments: "needs 8 arguments, got N" and the usage on
// standard error, status 2, before any argument is decoded (argc counts the
// program's name, as main receives it).
void require_argument_count(int argc);

// More than eight arguments: a warning that quotes the ones after the
// eighth, which the run ignores. True when the warning was given.
bool warn_extra_arguments(int argc);

// ABUND below 3 (a [Fe/H] rather than log eps(Fe)), XI above 10 (m/s rather
// than km/s), EWMIN above 0 and below 0.5 (angstrom rather than mA; 0 keeps
// every line): a hint on standard
// error for each; the run goes on with the values as given. True when a hint
// was given.
bool warn_unlikely_values(const RunParameters& parameters);

// A species code near Fe I or Fe II that is neither (26.1, 25.99, 2601): a
// warning with the likely code; the run goes on with the code as given.
// True when the warning was given.
bool warn_unlikely_code(const RunParameters& parameters);

// OUTPUT that is, after following links, the model file, a working file
// (lines.tmp, winput.in, widfiles.lst, ewtemp.csv) or a gf slice: refused
// with one line and status 2, before anything runs.
void refuse_output_over_inputs(const RunParameters& parameters);

// The gf slices (0-based) that hold the range ends. A range end in no slice
// writes "!! wla1=" or "!! wla2=" with the value and stops with stop_status;
// a missing line-list directory, when a slice is to be read, ends the program
// with the open-failure report for the first slice.
struct RangeSlices {
  int first = 0;
  int last = -1;
};
RangeSlices range_slices_or_stop(const RunParameters& parameters, int stop_status);

// Some slices of the range missing under the line-list directory while others
// are there: one warning naming them. True when the warning was given.
bool warn_missing_slices(const RunParameters& parameters);

// The further line after a report on a gf slice that cannot be opened: VELKO
// not set, VELKO naming no usable folder, or no usable kbgfdos/ below it;
// empty when the folders are there.
std::string line_list_folder_hint();

// wavepick --check: every check above, the model rules and why the range
// selects nothing, in the order a run meets them; writes what a run would
// write on the console and standard error for them, and ends the program:
// status 0 when nothing was found, else 2.
// found_before: a warning was already given (extra arguments).
[[noreturn]] void check_only(const RunParameters& parameters, bool found_before);

}  // namespace wavepick
