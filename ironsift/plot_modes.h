// Run modes "w" and "c", the plot modes: the star's Fe lines in an abundance
// plot, rejected and restored with the cursor, then listed and written back on
// request.
#pragma once

#include <string>
#include <string_view>

#include "abundance_plot.h"
#include "carried_rejections.h"
#include "clip_option.h"
#include "ironsift_state.h"
#include "plot_device.h"
#include "sigma_clip.h"

namespace ironsift {

// list_rejected_lines
//   Writes "You have escaped from the graphics mode...", the heading, one
//   record per rejected Fe I and then Fe II line (line number, minus the
//   absolute width, characters 5 to 33 of its record) and "(nn lines will be
//   rejected)".
// Returns: the number of rejected lines.
// Ends the program: only through the record layer, when the console cannot
//   be written (its report, status 2).
int list_rejected_lines(const FeTables& tables);

// window_title
// Returns: the title of the plot window, "ironsift <star> <mode>".
// Ends the program: never.
std::string window_title(const IronsiftState& state);

// report_statistics
//   The statistics lines on standard error, Fe I then Fe II (statistics_line,
//   with the reduced-width slope in the width plot), then the Fe II - Fe I
//   line.
// Returns: nothing. Ends the program: never.
void report_statistics(const PlotStatistics& statistics);

// flag_change_line
//   The line on standard error for a line whose use flag a click or
//   clipping changed: rejected or restored, line number, Fe I or Fe II,
//   wavelength from the line table of params.dat (where the line number is
//   in it), width and abundance; for clipping (clip given) also the round
//   and the distance, ", round 1, distance 3.42".
// Returns: that line. Ends the program: never.
std::string flag_change_line(const FeLine& line, const FeSpecies& species,
                             const IronsiftState& state, const ClipRejection* clip = nullptr);

// line_name_line
//   The line on standard error for a line that a naming key picked: line
//   number, Fe I or Fe II, wavelength (as flag_change_line), excitation
//   potential, width, abundance, and whether it is in use or rejected, e.g.
//   "named: line 12, Fe I, 4531.620 A, EP = 3.65 eV, W = 80.0 mA, A = 7.200, in use".
// Returns: that line. Ends the program: never.
std::string line_name_line(const FeLine& line, const FeSpecies& species,
                           const IronsiftState& state);

// show_plot_or_stop
//   One call of the plot.
// Returns: when the user has left the plot.
// Ends the program: on "D" outside the frame, status 0, nothing written; when
//   the device did not open, status 1 after device_failure_message, nothing
//   written.
void show_plot_or_stop(AbundancePlot& plot, PlotDevice& device, IronsiftState& state,
                       const PlotFrame& frame);

// run_plot_mode
//   Loads the star's Fe line tables from its ".abd" (unless --all-lines, the
//   lines an earlier screening's ".obs" left out start rejected:
//   carried_rejections.h), vets the graphics device
// (picture_device.h), with --clip rejects the outliers (sigma_clip.h, the
// statistics lines before and after), shows the plot of the run mode
// (abundance against equivalent width for "w", against excitation potential
// for "c"), lists the rejected lines and asks the update question; "r" shows
// the same plot again with the choices made so far. With --clip, no PGPLOT_DEV
// and no DISPLAY there is no plot, and no failure. The plot and its device
// live here for the whole run; when the plot mode ends, the device is closed
// and, for a picture file, one line on standard error says where the picture
// went ("plot written to <file>").
// Returns: never.
// Ends the program: always: at the update ("g", status 0), at "x", from the
//   plot (show_plot_or_stop), or with a message and status 1 when the star's
//   ".abd" cannot be plotted or the device is refused.
[[noreturn]] void run_plot_mode(IronsiftState& state, const ClipRequest& clip = {},
                                const AllLinesRequest& all_lines = {});

}  // namespace ironsift
