// What a screening did, as the rows of the statistics file (stats_file.h):
// the statistics before and after, the counts, and one row per line rejected
// in this run with its reason. With --stats the rows are written at the
// update's commit, describing what the update writes.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "abundance_plot.h"
#include "ironsift_state.h"
#include "sigma_clip.h"
#include "threshold_screening.h"
#include "wdt_measurements.h"

namespace ironsift {

// A screening in mode w or c. Made before the screening (after the lines
// carried over rejected are marked): the "before" statistics are those of the
// lines in use then. A line whose flag a click changes after clipping counts
// as clicked.
class PlotScreeningRecord {
 public:
  // PlotScreeningRecord
  //   Takes the "before" statistics of the lines in use now; state is kept
  //   and must outlive the record.
  // Ends the program: never.
  PlotScreeningRecord(const IronsiftState& state, PlotKind kind, std::optional<double> clip_k);

  // clipped
  //   Notes a line that clipping rejected, with its round and distance.
  // Returns: nothing.
  // Ends the program: never.
  void clipped(const FeLine& line, const ClipRejection& rejection);

  // clicked
  //   Notes a line whose flag a click changed; after clipping it counts as
  //   clicked, not clipped.
  // Returns: nothing.
  // Ends the program: never.
  void clicked(const FeLine& line);

  // rows
  // Returns: the rows as the tables stand now; the header first.
  // Ends the program: never.
  std::vector<std::string> rows() const;

 private:
  const IronsiftState& state_;
  PlotKind kind_;
  std::optional<double> clip_k_;
  PlotStatistics before_;
  std::map<const FeLine*, ClipRejection> clipped_;
};

// threshold_rows
// Returns: the rows of a screening in mode i with the verdicts of its last
//   pass; the header first.
// Ends the program: never.
std::vector<std::string> threshold_rows(const IronsiftState& state, const MeasurementTable& table,
                                        const ScreeningResult& result);

// write_rows_at_update
//   With --stats, has the update write the rows make_rows gives (made when
//   it commits) into the statistics file; without, does nothing.
// Returns: nothing.
// Ends the program: never.
void write_rows_at_update(std::function<std::vector<std::string>()> make_rows);

}  // namespace ironsift
