/*
 * Builds the rows of the statistics file for a screening. In modes w and c, PlotScreeningRecord
 * takes the "before" statistics when it is made and notes each clipped line by address; a click on
 * a line removes that note. When rows() runs, it reads the tables as they stand then. Mode i's
 * rows come from one pass over the verdicts in threshold_rows. write_rows_at_update puts off
 * building the rows until the update commits.
 */
#include "screening_record.h"

#include <utility>

#include "stats_file.h"
#include "update_question.h"

namespace ironsift {

PlotScreeningRecord::PlotScreeningRecord(const IronsiftState& state, PlotKind kind,
                                         std::optional<double> clip_k)
    : state_(state), kind_(kind), clip_k_(clip_k), before_(plot_statistics(kind, state.fe)) {}

void PlotScreeningRecord::clipped(const FeLine& line, const ClipRejection& rejection) {
  // The key is the line's address in state_'s tables, so rows() finds it only while that line
  // stays at the same place.
  clipped_[&line] = rejection;
}

// The line then gets the click reason if it ends up rejected; if the click restored it, it has no
// row at all.
void PlotScreeningRecord::clicked(const FeLine& line) { clipped_.erase(&line); }

std::vector<std::string> PlotScreeningRecord::rows() const {
  const bool width_plot = kind_ == PlotKind::Width;
  std::vector<std::string> rows = {std::string(kStatsHeader)};
  const auto add = [&rows](std::vector<std::string> more) {
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  };
  add(run_rows(state_, clip_k_));
  add(plot_statistics_rows(before_, When::Before, width_plot));
  // The "after" statistics are taken now, so rows built at the update's commit describe the flags
  // the update writes.
  add(plot_statistics_rows(plot_statistics(kind_, state_.fe), When::After, width_plot));
  int carried = 0;
  std::vector<std::string> rejected;
  for (const ConstFeTableView& table : state_.fe.views()) {
    for (const FeLine& line : table.lines) {
      // Counted before the skip below, so each carried line is counted whether or not it is in
      // use, and none gets a rejected row.
      if (line.carried) ++carried;
      if (line.use_flag > 0 || line.carried) continue;
      const auto clip = clipped_.find(&line);
      rejected.push_back(rejected_row(table.species.name, line.line_number, line.wavelength,
                                      clip == clipped_.end() ? kReasonClick : kReasonClip,
                                      clip == clipped_.end() ? nullptr : &clip->second));
    }
  }
  rows.push_back(csv_row({"counts", "", "", "carried", std::to_string(carried), ""}));
  add(std::move(rejected));
  return rows;
}

// Indexes result.verdicts and state.line_table by the same i as table, so both need at least
// table.size() entries.
std::vector<std::string> threshold_rows(const IronsiftState& state, const MeasurementTable& table,
                                        const ScreeningResult& result) {
  std::vector<std::string> rows = {std::string(kStatsHeader)};
  const std::vector<std::string> run = run_rows(state, std::nullopt);
  rows.insert(rows.end(), run.begin(), run.end());
  int measured = 0, accepted = 0, exceed = 0, no_refs = 0, no_width = 0;
  std::vector<std::string> rejected;
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Verdict verdict = result.verdicts[i];
    // Lines never measured count nowhere, not even in the "before" n.
    if (verdict == Verdict::NotMeasured) continue;
    ++measured;
    std::string_view reason;
    switch (verdict) {
      case Verdict::Accepted: ++accepted; continue;
      case Verdict::Exceed:
        ++exceed;
        reason = kReasonThreshold;
        break;
      case Verdict::NoRefs:
        ++no_refs;
        reason = kReasonNoReference;
        break;
      case Verdict::NoWidth:
        ++no_width;
        reason = kReasonNoWidth;
        break;
      case Verdict::NotMeasured: continue;
    }
    // The species column stays empty in mode i.
    rejected.push_back(
        rejected_row("", state.line_table[i].line_number, state.line_table[i].wavelength, reason));
  }
  // "before n" is the measured lines and "after n" the accepted ones. For example, 10 measured
  // with 7 accepted, 2 exceeding and 1 without a width gives 10 and 7.
  rows.push_back(csv_row({"stats", "", "before", "n", std::to_string(measured), ""}));
  rows.push_back(csv_row({"stats", "", "after", "n", std::to_string(accepted), ""}));
  rows.push_back(csv_row({"counts", "", "", "exceed", std::to_string(exceed), ""}));
  rows.push_back(csv_row({"counts", "", "", "no_refs", std::to_string(no_refs), ""}));
  rows.push_back(csv_row({"counts", "", "", "no_width", std::to_string(no_width), ""}));
  rows.push_back(csv_row({"counts", "", "", "carried", "0", ""}));
  rows.insert(rows.end(), rejected.begin(), rejected.end());
  return rows;
}

void write_rows_at_update(std::function<std::vector<std::string>()> make_rows) {
  velko::RecordWriter* writer = stats_writer();
  // Without --stats there is no writer, and make_rows is never called.
  if (writer == nullptr) return;
  set_update_companion(writer, [make_rows = std::move(make_rows)](velko::RecordWriter& out) {
    for (const std::string& row : make_rows()) out.write_record(row);
  });
}

}  // namespace ironsift
