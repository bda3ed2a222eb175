/*
 * Turns the outcome of a child program's run into one message and tells it on standard error.
 * run_suite_program hands the result of velko::run_program to run_failure, which checks start,
 * then signal, then status, so a failed run yields one of three messages. An empty message means
 * the program started and exited with status 0.
 */
#include "suite_program.h"

#include <cstring>

#include "diagnostics.h"
#include "text_fill.h"
#include "texts.h"

namespace wavepick {

std::string run_failure(std::string_view shown_as, const velko::RunResult& result) {
  if (!result.started) {
    return velko::fill_text(texts::kProgramNotStarted,
                            {{"program", shown_as}, {"reason", std::strerror(result.start_error)}});
  }
  if (!result.exited) {
    // When strsignal gives no description, the fixed unknown-signal text takes its place.
    const char* description = strsignal(result.signal);
    return velko::fill_text(
        texts::kProgramEndedBySignal,
        {{"program", shown_as},
         {"signal", std::to_string(result.signal)},
         {"signal_name", description ? std::string_view(description) : texts::kUnknownSignal}});
  }
  if (result.exit_status != 0) {
    return velko::fill_text(
        texts::kProgramExitStatus,
        {{"program", shown_as}, {"status", std::to_string(result.exit_status)}});
  }
  return {};
}

bool run_suite_program(const std::string& program, const std::vector<std::string>& arguments,
                       std::string_view shown_as) {
  const std::string failure = run_failure(shown_as, velko::run_program(program, arguments));
  if (!failure.empty()) tell(failure);
  // True exactly when run_failure found nothing, so the returned value and the told message always
  // agree.
  return failure.empty();
}

}  // namespace wavepick
