// ironsift: screens a star's Fe I and Fe II lines and rewrites its observed
// line list and deletion log.
//
//   ironsift STAR[/REFERENCE] MODE [--clip K] [--all-lines] [--stats FILE]
//
// MODE "i" screens by an equivalent-width threshold typed at the console;
// "w" and "c" let the user reject lines with the cursor in a plot of abundance
// against equivalent width or against excitation potential.
#include "carried_rejections.h"
#include "clip_option.h"
#include "ironsift_state.h"
#include "known_options.h"
#include "line_list_update.h"
#include "messages.h"
#include "plot_modes.h"
#include "process_env.h"
#include "program_end.h"
#include "program_info.h"
#include "startup.h"
#include "stats_file.h"
#include "threshold_screening.h"
#include "update_question.h"
#include "usage_text.h"

// Every stop and report on the way unwinds to run_program, which gives the
// exit status.
int main(int argc, char** argv) {
  return velko::run_program([&] {
    velko::set_program_name("ironsift");
    velko::answer_info_request(argc, argv, "ironsift", ironsift::kUsageText);
    velko::install_termination_handlers();
    // "--clip K", "--stats FILE" and "--all-lines" are taken out first; the
    // rest are read as without them, and any other argument after the mode is
    // a usage error before anything is read.
    const ironsift::ClipRequest clip = ironsift::take_clip_option(argc, argv);
    const ironsift::StatsRequest stats = ironsift::take_stats_option(argc, argv);
    const ironsift::AllLinesRequest all_lines = ironsift::take_all_lines_option(argc, argv);
    ironsift::refuse_unknown_arguments(argc, argv);
    velko::set_arguments(argc, argv);
    // The tables are large and live for the whole run.
    static ironsift::IronsiftState state;
    ironsift::start_up(state);
    ironsift::refuse_clip_outside_plot_modes(clip, state.run_mode);
    ironsift::refuse_all_lines_outside_plot_modes(all_lines, state.run_mode);
    // Before any question: the outputs can be written, the statistics file too.
    ironsift::check_update_files(state.run_mode == 'i'
                                     ? ironsift::threshold_update_files(state)
                                     : ironsift::interactive_update_files(state.star));
    ironsift::open_stats_file(stats);
    if (state.run_mode == 'i') ironsift::run_threshold_mode(state);
    ironsift::run_plot_mode(state, clip, all_lines);
  });
}
