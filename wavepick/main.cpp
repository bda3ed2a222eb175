// wavepick: picks the lines of one species in a wavelength range whose
// equivalent width, computed by the suite's program "width" on a model
// atmosphere, reaches a minimum.
//
//   wavepick W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT
//   wavepick --check W1 W2 CODE MODEL XI ABUND EWMIN OUTPUT
#include <optional>
#include <string_view>

#include "file_naming.h"
#include "held_folders.h"
#include "line_set.h"
#include "messages.h"
#include "model_set.h"
#include "padded_text.h"
#include "process_env.h"
#include "program_end.h"
#include "program_info.h"
#include "record_writer.h"
#include "report.h"
#include "run_checks.h"
#include "run_parameters.h"
#include "texts.h"
#include "usage_text.h"
#include "width_run.h"
#include "working_dir_lock.h"

namespace {

void run(int argc, char** argv) {
  velko::set_program_name("wavepick");
  velko::answer_info_request(argc, argv, "wavepick", wavepick::kUsageText);
  velko::install_termination_handlers();
  // "--check" makes the run's checks and nothing else; the eight arguments
  // follow it.
  const bool check_only = argc >= 2 && std::string_view(argv[1]) == "--check";
  if (check_only) {
    --argc;
    ++argv;
  }
  velko::set_arguments(argc, argv);
  wavepick::require_argument_count(argc);
  const bool extra_arguments = wavepick::warn_extra_arguments(argc);
  const wavepick::RunParameters parameters = wavepick::decode_run_parameters();
  if (check_only) wavepick::check_only(parameters, extra_arguments);
  wavepick::echo_run_parameters(parameters);
  // Before width runs: every output name leads to a file that can be written,
  // and its folder is held from here on.
  velko::hold_output_folders(
      {{parameters.output_file, wavepick::texts::kUnitResultFile},
       {wavepick::texts::kLinesFile, wavepick::texts::kUnitLinesFile},
       {wavepick::texts::kWidthInputFile, wavepick::texts::kUnitWidthInput},
       {wavepick::texts::kWidthFileList, wavepick::texts::kUnitWidthFileList}});
  // Held to the end: every stage works with fixed file names in this directory.
  wavepick::lock_working_directory();
  wavepick::warn_unlikely_code(parameters);
  wavepick::warn_unlikely_values(parameters);
  wavepick::refuse_output_over_inputs(parameters);
  // The result file is found and its folder held from here on, right after
  // the check above: a folder on its path swapped for a link while the run
  // works (into the line list, say) does not redirect the selection.
  std::optional<velko::RecordWriter> result_file;
  if (!velko::trimmed(parameters.output_file).empty()) {
    result_file.emplace(parameters.output_file, wavepick::texts::kUnitResultFile);
  }
  wavepick::warn_missing_slices(parameters);
  {
    // A wrong VELKO shows first as a gf file that cannot be opened.
    const velko::ReportNote hint(wavepick::line_list_folder_hint());
    wavepick::select_candidate_lines(parameters);
  }
  wavepick::ensure_model(parameters);
  wavepick::run_width_and_select(parameters, result_file ? &*result_file : nullptr);
}

}  // namespace

// Every stop and report on the way unwinds to run_program, which gives the
// exit status.
int main(int argc, char** argv) {
  return velko::run_program([&] { run(argc, argv); });
}
