#include "plot_modes.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "abundance_plot.h"
#include "abundance_records.h"
#include "carried_rejections.h"
#include "console.h"
#include "fe_tables.h"
#include "layout.h"
#include "line_list_update.h"
#include "outcome.h"
#include "padded_text.h"
#include "pgplot_device.h"
#include "picture_device.h"
#include "process_env.h"
#include "program_end.h"
#include "screening_record.h"
#include "sigma_clip.h"
#include "text_fill.h"
#include "texts.h"
#include "warnings.h"

namespace ironsift {

namespace {

constexpr const char* kCursorTraceVariable = "IRONSIFT_CURSOR_TRACE";

// The wavelength of a line from the line table of params.dat, "4531.620 A",
// or the text that says it is not there.
std::string wavelength_text(std::int32_t line_number, const IronsiftState& state) {
  for (const LineTableEntry& entry : state.line_table) {
    if (entry.line_number == line_number) {
      return velko::fill_text(texts::kWavelengthInTable,
                              {{"wavelength", velko::decimal_text(entry.wavelength, 3)}});
    }
  }
  return std::string(texts::kWavelengthNotInTable);
}

// The picture of the plot mode: its device, closed when the plot mode ends,
// and the file a picture-file device writes then (put in place through the
// folder held since the check), which one line on standard error names.
// However the plot mode ends, it leaves through this scope: a stop or a
// report unwinds to run_program and runs the destructor on the way. An
// ending signal unwinds nothing: its handler cleans up through the registry
// of pending outputs and ends the process, and no picture is put in place.
class PictureSession {
 public:
  PictureSession(PgplotDevice& device, std::string picture_file)
      : device_(&device), picture_file_(std::move(picture_file)) {}
  ~PictureSession() { finish(); }
  PictureSession(const PictureSession&) = delete;
  PictureSession& operator=(const PictureSession&) = delete;

 private:
  // Closes the device (a picture file is written now) and says where the
  // picture went; nothing when the device never opened.
  void finish() {
    PgplotDevice* device = std::exchange(device_, nullptr);
    if (device == nullptr) return;
    const bool was_open = device->is_open();
    device->close();
    if (!was_open || picture_file_.empty() || device->has_cursor()) return;
    const bool there = put_picture_in_place(picture_file_);
    note(velko::fill_text(there ? texts::kPlotWrittenTo : texts::kPlotNotWrittenTo,
                          {{"file", picture_file_}}));
  }

  PgplotDevice* device_;
  std::string picture_file_;
};

}  // namespace

int list_rejected_lines(const FeTables& tables) {
  velko::console::write_list({texts::kEscapedGraphics});
  velko::console::write_list({texts::kRejectedListHeading});
  static const velko::Layout line_layout(texts::kManualRejectedLineLayout);
  static const velko::Layout count_layout(texts::kManualRejectedCountLayout);
  int count = 0;
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      if (line.use_flag > 0) continue;
      const std::string columns = copied_columns(line.record);
      velko::console::write_formatted(line_layout,
                                      {line.line_number, -std::fabs(line.width), columns});
      ++count;
    }
  }
  velko::console::write_formatted(count_layout, {static_cast<std::int32_t>(count)});
  return count;
}

std::string window_title(const IronsiftState& state) {
  return velko::fill_text(texts::kWindowTitle, {{"star", state.star.trimmed()},
                                                {"mode", std::string_view(&state.run_mode, 1)}});
}

void report_statistics(const PlotStatistics& statistics) {
  const std::array<const FeSpecies*, 2> species = {&kFe1, &kFe2};
  for (std::size_t t = 0; t < species.size(); ++t) {
    note(statistics_line(species[t]->name, statistics.species[t], statistics.x_unit,
                         statistics.x_unit == "mA"));
  }
  note(balance_line(ionisation_balance(statistics.species[0], statistics.species[1])));
}

std::string flag_change_line(const FeLine& line, const FeSpecies& species,
                             const IronsiftState& state, const ClipRejection* clip) {
  const std::string round = clip != nullptr ? std::to_string(clip->round) : std::string();
  const std::string distance =
      clip != nullptr ? velko::decimal_text(clip->distance, 2) : std::string();
  return velko::fill_text(
      clip != nullptr ? texts::kClipRejectedLine : texts::kFlagChangeLine,
      {{"change", line.use_flag > 0 ? texts::kLineRestored : texts::kLineRejected},
       {"line", std::to_string(line.line_number)},
       {"species", species.name},
       {"wavelength", wavelength_text(line.line_number, state)},
       {"width", velko::decimal_text(line.width, 1)},
       {"abundance", velko::decimal_text(line.abundance, 3)},
       {"round", round},
       {"distance", distance}});
}

std::string line_name_line(const FeLine& line, const FeSpecies& species,
                           const IronsiftState& state) {
  return velko::fill_text(
      texts::kLineNameLine,
      {{"line", std::to_string(line.line_number)},
       {"species", species.name},
       {"wavelength", wavelength_text(line.line_number, state)},
       {"excitation", velko::decimal_text(line.excitation, 2)},
       {"width", velko::decimal_text(line.width, 1)},
       {"abundance", velko::decimal_text(line.abundance, 3)},
       {"use", line.use_flag > 0 ? texts::kLineInUse : texts::kLineIsRejected}});
}

void show_plot_or_stop(AbundancePlot& plot, PlotDevice& device, IronsiftState& state,
                       const PlotFrame& frame) {
  switch (plot.show(device, state.fe, state.star.trimmed(), frame)) {
    case PlotExit::Returned: return;
    case PlotExit::StopRequested:
      // The user's way out of the whole program: status 0, nothing written.
      velko::stop_program(velko::kExitNormal);
    case PlotExit::DeviceNotOpened:
      // Going on would ask the update question about lines nobody reviewed.
      velko::fail(device_failure_message(plot_device_name(), display_is_set()));
  }
}

void run_plot_mode(IronsiftState& state, const ClipRequest& clip,
                   const AllLinesRequest& all_lines) {
  const RangeTrackers ranges = load_star_fe_tables(state);
  // The lines an earlier screening of this ".abd" left out start rejected.
  if (!all_lines.given) carry_earlier_rejections(state);
  const PlotFrame frame = plot_frame(ranges, state.run_mode);
  if (!frame_is_finite(frame)) {
    // Values near the limit of 32-bit reals give an infinite limit, which the
    // graphics library cannot draw in.
    velko::console::write_list(
        {velko::fill_text(texts::kFrameTooLarge, {{"file", star_abundance_file_name(state)}})});
    velko::stop_program(velko::kExitStopFailure);
  }
  const PlotKind kind = state.run_mode == 'c' ? PlotKind::Excitation : PlotKind::Width;
  const std::string device_name = plot_device_name();
  // Clipping needs no window: without a device named and without a display
  // the run goes on with no picture.
  const bool picture = !(clip.given && !plot_device_chosen() && !display_is_set());
  if (picture) {
    // Refused before anything is drawn, asked or written.
    const std::string refusal = device_refusal(device_name);
    if (!refusal.empty()) velko::fail(refusal);
  }
  PlotScreeningRecord record(state, kind,
                             clip.given ? std::optional<double>(clip.k) : std::nullopt);
  write_rows_at_update([&record] { return record.rows(); });
  const auto report_change = [&state, &record](const FeLine& line, const FeSpecies& species) {
    record.clicked(line);
    note(flag_change_line(line, species, state));
  };
  if (clip.given) {
    report_statistics(plot_statistics(kind, state.fe));
    sigma_clip(state.fe, clip.k, kind == PlotKind::Width ? &FeLine::width : &FeLine::excitation,
               ClipReports{[&state, &record](const FeLine& line, const ClipRejection& rejection) {
                             record.clipped(line, rejection);
                             note(flag_change_line(line, *rejection.species, state, &rejection));
                           },
                           [](const FeSpecies& species, int in_use) {
                             note(not_clipped_line(species, in_use));
                           },
                           [](const FeSpecies& species, int round, int in_use) {
                             warn(too_few_left_text(species, round, in_use));
                           }});
    report_statistics(plot_statistics(kind, state.fe));
  }
  // The plot of the run mode and its device, kept from one showing to the
  // next: the window opened by the first stays open until the plot mode ends.
  PgplotDevice window_device;
  window_device.set_window_title(window_title(state));
  const PictureSession picture_session(window_device, picture_file_name(device_name));
  CursorTraceDevice traced_device(window_device);
  const bool trace_cursor = !velko::trimmed(velko::environment_text(kCursorTraceVariable)).empty();
  PlotDevice& device = trace_cursor ? static_cast<PlotDevice&>(traced_device) : window_device;
  // A picture file is drawn where the library cannot be led elsewhere.
  AbundancePlot plot(kind, library_device_name(device_name));
  plot.set_reports(PlotReports{[&window_device] {
                                 if (window_device.has_cursor()) note(texts::kButtonsHelp);
                               },
                               report_change, report_statistics,
                               [&state](const FeLine& line, const FeSpecies& species) {
                                 note(line_name_line(line, species, state));
                               }});
  for (;;) {
    if (picture) show_plot_or_stop(plot, device, state, frame);
    list_rejected_lines(state.fe);
    // Returns only on "r": the plot is shown again with the flags as they are.
    interactive_update_question(state.star, state.fe);
  }
}

}  // namespace ironsift
