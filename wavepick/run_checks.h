// The checks a run makes before its stages change anything, each rule in one
// place, shared by the real run and by "wavepick --check", which makes them
// and nothing else: it writes no file and starts no program.
#pragma once

#include "run_parameters.h"

namespace wavepick {

// The arguments a run needs.
inline constexpr int kRunArguments = 8;

// require_argument_count
//   Does:    checks the count before any argument is decoded (argc counts
//            the program's name, as main receives it).
//   Returns: when at least eight arguments are given.
//   Ends the program: for fewer, after "needs 8 arguments, got N" and the
//            usage on standard error, status 2.
void require_argument_count(int argc);

// warn_extra_arguments
//   Does:    for more than eight arguments, a warning that quotes the ones
//            after the eighth, which the run ignores.
//   Returns: true when the warning was given.
//   Ends the program: never.
bool warn_extra_arguments(int argc);

// warn_unlikely_values
//   Does:    a hint on standard error for each value most likely given in
//            another scale or unit: ABUND below 3 (a [Fe/H] rather than
//            log eps(Fe)), XI above 10 (m/s rather than km/s), EWMIN above 0
//            and below 0.5 (angstrom rather than mA; 0 keeps every line).
//            The run goes on with the values as given.
//   Returns: true when a hint was given.
//   Ends the program: never.
bool warn_unlikely_values(const RunParameters& parameters);

// warn_unlikely_code
//   Does:    for a species code near Fe I or Fe II that is neither (26.1,
//            25.99, 2601), a warning with the likely code; the run goes on
//            with the code as given.
//   Returns: true when the warning was given.
//   Ends the program: never.
bool warn_unlikely_code(const RunParameters& parameters);

// refuse_output_over_inputs
//   Does:    follows OUTPUT's links once (file_naming) and compares where it
//            leads with the files the run reads or works with: the model, the
//            working files (lines.tmp, winput.in, widfiles.lst, ewtemp.csv)
//            and the gf slices (any slice name in the line-list folder, the
//            files of the range's slices, and any slice that is OUTPUT by a
//            further hard link).
//   Returns: when OUTPUT is none of them (or blank: the equivalent-width run
//            says so).
//   Ends the program: when it is one, after one line on standard error,
//            status 2, before anything runs.
void refuse_output_over_inputs(const RunParameters& parameters);

struct RangeSlices {
  int first = 0;
  int last = -1;
};

// range_slices_or_stop
//   Returns: the gf slices (0-based) that hold the range ends.
//   Ends the program: for a range end in no slice, after "!! wla1=" or
//            "!! wla2=" with the value, with stop_status; for a missing
//            line-list directory when a slice is to be read, with the
//            open-failure report for the first slice (status 2).
RangeSlices range_slices_or_stop(const RunParameters& parameters, int stop_status);

// warn_missing_slices
//   Does:    when some slices of the range are missing under the line-list
//            directory while others are there, one warning naming them.
//   Returns: true when the warning was given.
//   Ends the program: never.
bool warn_missing_slices(const RunParameters& parameters);

// line_list_folder_hint
//   Returns: the further line after a report on a gf slice that cannot be
//            opened: VELKO not set, VELKO naming no usable folder, or no
//            usable kbgfdos/ below it; empty when the folders are there.
//   Ends the program: never.
std::string line_list_folder_hint();

// check_only
//   Does:    wavepick --check: every check above, the model rules and why
//            the range selects nothing, in the order a run meets them;
//            writes what a run would write on the console and standard error
//            for them, and nothing else (no file, no program).
//            found_before: a warning was already given (extra arguments).
//   Returns: never.
//   Ends the program: always: status 0 when nothing was found, else 2.
[[noreturn]] void check_only(const RunParameters& parameters, bool found_before);

}  // namespace wavepick
