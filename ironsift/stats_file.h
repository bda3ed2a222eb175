// The statistics file of a run ("--stats FILE"): a CSV record of what the
// screening found, for programs (the batch reads it instead of standard
// error). Written through the record writer and put in place at the same
// commit as ".obs" and ".del"; nothing is written on "x".
//
// Layout (LF line ends; a field holding a comma, a double quote or a line end
// is quoted, with its quotes doubled):
//   kind,species,when,name,value,error,line,wavelength,reason,round,distance
//   run,,,star,HD123,            run,,,reference,SUN, (with a reference only)
//   run,,,mode,w,                run,,,clip_k,3,  (value empty without --clip)
//   run,,,version,<version>,
//   stats,<Fe I|Fe II>,<before|after>,<n|mean|sigma|slope|slope_t>,<value>,<error>
//     (slope against the plot's x, error its standard error; mode w also
//     rw_slope and rw_slope_t, against log10(W/lambda))
//   balance,,<before|after>,feii_minus_fei,<value>,<error>
//   mode i: stats,,<before|after>,n,<count>,  and  counts,,,<exceed|no_refs|no_width>,<count>,
//   counts,,,carried,<count>,
//   rejected,<species>,,,,,<line>,<wavelength>,<reason>,<round>,<distance>
//     one per line rejected in this run; reason threshold, no reference,
//     no width, click or clip (round and distance only for clip).
// Numbers are written with %.6g (the wavelength with %.3f), empty when they
// have no value.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abundance_plot.h"
#include "ironsift_state.h"
#include "record_writer.h"
#include "sigma_clip.h"

namespace ironsift {

struct StatsRequest {
  bool given = false;
  std::string path;
};

// take_stats_option
//   Takes "--stats FILE" or "--stats=FILE" out of the arguments (the rest
//   move down and argc shrinks).
// Returns: whether the option was given, and FILE.
// Ends the program: with a usage error (one line on standard error, status 2)
//   for a missing or empty FILE or a second --stats.
StatsRequest take_stats_option(int& argc, char** argv);

// open_stats_file
//   With --stats, checks FILE now, before any question, through the record
//   writer, and keeps the writer until the update puts the file in place;
//   without, does nothing.
// Returns: nothing.
// Ends the program: with the record layer's report (status 2) when FILE
//   cannot be written.
void open_stats_file(const StatsRequest& request);

// stats_writer
// Returns: the writer of the statistics file; null without --stats.
// Ends the program: never.
velko::RecordWriter* stats_writer();

// The rows, as text records.
inline constexpr std::string_view kStatsHeader =
    "kind,species,when,name,value,error,line,wavelength,reason,round,distance";

// csv_row
// Returns: the fields joined by commas, a field holding a comma, a double
//   quote or a line end quoted with its quotes doubled.
// Ends the program: never.
std::string csv_row(const std::vector<std::string>& fields);

// stats_number
// Returns: a number of the file, written with %.6g.
// Ends the program: never.
std::string stats_number(double value);

enum class When { Before, After };

// run_rows
// Returns: the run rows: star, reference (when named), mode, clip_k, version.
// Ends the program: never.
std::vector<std::string> run_rows(const IronsiftState& state, std::optional<double> clip_k);

// plot_statistics_rows
// Returns: the stats rows of both species (with the rw_slope rows for a
//   width plot), then the balance row.
// Ends the program: never.
std::vector<std::string> plot_statistics_rows(const PlotStatistics& statistics, When when,
                                              bool width_plot);

// rejected_row
// Returns: one rejected row; round and distance only for clipping.
// Ends the program: never.
std::string rejected_row(std::string_view species, std::int32_t line_number, double wavelength,
                         std::string_view reason, const ClipRejection* clip = nullptr);

inline constexpr std::string_view kReasonThreshold = "threshold";
inline constexpr std::string_view kReasonNoReference = "no reference";
inline constexpr std::string_view kReasonNoWidth = "no width";
inline constexpr std::string_view kReasonClick = "click";
inline constexpr std::string_view kReasonClip = "clip";

}  // namespace ironsift
