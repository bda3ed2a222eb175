// Running one of the suite's programs (tolmar, vessik, quorra, width) and
// telling on standard error how a run that did not end well ended.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "process_env.h"

namespace wavepick {

// run_failure
//   Returns: what went wrong with a run, for a message: "could not start
//            ...", "... ended with exit status N", "... was ended by signal N
//            (name)"; empty when the program started and exited with status
//            0. shown_as is the command line as users know it.
//   Ends the program: never.
std::string run_failure(std::string_view shown_as, const velko::RunResult& result);

// run_suite_program
//   Does:    runs program with arguments (no shell) and waits for it and for
//            what it started (velko::run_program). A run that could not
//            start or did not exit with status 0 is told on standard error.
//   Returns: true when the program exited with status 0.
//   Ends the program: never itself; an ending signal meanwhile ends it once
//            the program and what it started have been ended.
bool run_suite_program(const std::string& program, const std::vector<std::string>& arguments,
                       std::string_view shown_as);

}  // namespace wavepick
