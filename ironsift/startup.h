// Start-up of ironsift: the line table from "params.dat", the command-line
// arguments, the star and reference names, and the reference abundances.
#pragma once

#include <string>
#include <string_view>

#include "ironsift_state.h"

namespace ironsift {

// locate_parameter_file
// Returns: "./params.dat" when it exists; otherwise the trimmed value of
//   MOD_DIR followed by "/params.dat" ("/params.dat" when MOD_DIR is unset).
// Ends the program: never.
std::string locate_parameter_file();

// params_nowhere_message
// Returns: the message for a parameter file that exists at neither place,
//   with the current directory and MOD_DIR: "params.dat was found neither in
//   the current directory (<folder>) nor in MOD_DIR (MOD_DIR is not set)" or
//   "(MOD_DIR=<value>)".
// Ends the program: never.
std::string params_nowhere_message();

// load_line_table
//   Reads the parameter file at path into state.line_table.
// Returns: nothing.
// Ends the program: a line count other than 330 (or one that cannot be read)
//   writes "mzx,MLN " with the count and 330, says on standard error how many
//   lines the file holds and which file it is, and stops (status 1); a file
//   that ends early or a malformed record ends it with the record layer's
//   report (status 2).
void load_line_table(const std::string& path, IronsiftState& state);

// split_names
//   Splits the first argument (40 characters) at its first "/" into star name
//   and reference name, each with its first and last non-blank positions.
// Returns: nothing.
// Ends the program: never.
void split_names(std::string_view first_argument, IronsiftState& state);

// refuse_reference_with_slash
//   A reference name that holds a "/" (HD123/refs/SUN) cannot name the
//   observed list.
// Returns: nothing, for any other name.
// Ends the program: for such a name, with a line saying what to do, status 1,
//   before anything is read or asked.
void refuse_reference_with_slash(const IronsiftState& state);

// read_arguments
//   Reads both arguments into the names and the run mode.
// Returns: nothing.
// Ends the program: a run mode other than "i", "w" or "c" writes "Needed 2nd
//   argument ...", then on standard error that the mode is one lower-case
//   letter and the usage, and stops (status 1); a reference name with a "/"
//   as refuse_reference_with_slash.
void read_arguments(IronsiftState& state);

// load_reference_abundances
//   Loads the reference abundances when a reference is named.
// Returns: nothing.
// Ends the program: a missing reference file writes "R: why not exist ? -->
//   <name>.abd", where it was looked for and how the first argument was
//   split, and stops (status 1); a malformed record ends it with the record
//   layer's report (status 2).
void load_reference_abundances(IronsiftState& state);

// start_up
//   All of the above, in order.
// Returns: nothing.
// Ends the program: as each of them; and when the parameter file exists
//   nowhere, with params_nowhere_message() on standard error, status 2 (that
//   of the report for a file that cannot be read), nothing created.
void start_up(IronsiftState& state);

}  // namespace ironsift
