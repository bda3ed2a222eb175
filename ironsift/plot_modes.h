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

namespace ironsift {

// Writes "You have escaped from the graphics mode...", the heading, one record
// per rejected Fe I and then Fe II line (line number, minus the absolute
// width, characters 5 to 33 of its record) and "(nn lines will be rejected)".
// Returns the number of rejected lines.
int list_rejected_lines(const FeTables& tables);

// The title of the plot window: "ironsift <star> <mode>".
std::string window_title(const IronsiftState& state);

// The statistics lines on standard error, Fe I then Fe II (statistics_line,
// with the reduced-width slope in the width plot), then the Fe II - Fe I line.
void report_statistics(const PlotStatistics& statistics);

// One line on standard error for a line whose use flag a click changed:
// rejected or restored, line number, Fe I or Fe II, wavelength from the line
// table of params.dat (where the line number is in it), width and abundance.
std::string flag_change_line(const FeLine& line, const FeSpecies& species,
                             const IronsiftState& state);

// One call of the plot. "D" outside the frame ends the program with status 0,
// nothing written; a device that did not open ends it with status 1 after
// device_failure_message, nothing written.
void show_plot_or_stop(AbundancePlot& plot, PlotDevice& device, IronsiftState& state,
                       const PlotFrame& frame);

// Loads the star's Fe line tables from its ".abd" (unless --all-lines, the
// lines an earlier screening's ".obs" left out start rejected:
// carried_rejections.h), vets the graphics device
// (picture_device.h), with --clip rejects the outliers (sigma_clip.h, the
// statistics lines before and after), shows the plot of the run mode
// (abundance against equivalent width for "w", against excitation potential
// for "c"), lists the rejected lines and asks the update question; "r" shows
// the same plot again with the choices made so far. With --clip, no PGPLOT_DEV
// and no DISPLAY there is no plot, and no failure. The plot and its device
// live here for the whole run. Does not return: the program ends at the
// update, at "x", or from the plot.
[[noreturn]] void run_plot_mode(IronsiftState& state, const ClipRequest& clip = {},
                                const AllLinesRequest& all_lines = {});

}  // namespace ironsift
