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

// Takes "--stats FILE" or "--stats=FILE" out of the arguments (the rest move
// down and argc shrinks). A missing or empty FILE, or a second --stats, is a
// usage error: one line on standard error and status 2.
StatsRequest take_stats_option(int& argc, char** argv);

// With --stats, checks FILE now, before any question, through the record
// writer (a path that cannot be written ends the run with the record layer's
// report) and keeps the writer until the update puts the file in place.
void open_stats_file(const StatsRequest& request);

// The writer of the statistics file; null without --stats.
velko::RecordWriter* stats_writer();

// The rows, as text records.
inline constexpr std::string_view kStatsHeader =
    "kind,species,when,name,value,error,line,wavelength,reason,round,distance";
std::string csv_row(const std::vector<std::string>& fields);
std::string stats_number(double value);

enum class When { Before, After };

// run rows: star, reference (when named), mode, clip_k, version.
std::vector<std::string> run_rows(const IronsiftState& state, std::optional<double> clip_k);

// stats rows of both species, then the balance row.
std::vector<std::string> plot_statistics_rows(const PlotStatistics& statistics, When when,
                                              bool width_plot);

// One rejected row; round and distance only for clipping.
std::string rejected_row(std::string_view species, std::int32_t line_number, double wavelength,
                         std::string_view reason, const ClipRejection* clip = nullptr);

inline constexpr std::string_view kReasonThreshold = "threshold";
inline constexpr std::string_view kReasonNoReference = "no reference";
inline constexpr std::string_view kReasonNoWidth = "no width";
inline constexpr std::string_view kReasonClick = "click";
inline constexpr std::string_view kReasonClip = "clip";

}  // namespace ironsift
