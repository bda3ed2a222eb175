// The abundance-trend plots with cursor rejection: every Fe I and Fe II line
// as a marker, the mean abundance of the lines in use as a full line and the
// mean plus and minus two standard deviations as dotted lines; the left button
// ("A") rejects the lines under the cursor, the middle button ("D") takes them
// back, the right button or another key names them, and an event outside the
// frame leaves the plot. Each pass builds the whole page from the tables
// (plot_page) and the device shows it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "abundance_stats.h"
#include "ironsift_state.h"
#include "plot_device.h"

namespace ironsift {

enum class PlotKind {
  Width,       // abundance against equivalent width (run mode "w")
  Excitation,  // abundance against excitation potential (run mode "c")
};

// How one call of a plot ended.
enum class PlotExit {
  Returned,         // the user left the plot; the flags hold the choices
  StopRequested,    // "D" outside the frame: the user asks to end the program
  DeviceNotOpened,  // the first call could not open the device: nothing drawn
};

// The statistics a pass shows: per species (Fe I, Fe II) and pooled.
struct PlotStatistics {
  std::array<SpeciesStatistics, 2> species;  // Fe I, Fe II
  bool has_pooled = false;                   // some line in use
  int pooled_n = 0;
  float pooled_mean = 0.0f;
  float pooled_sigma = 0.0f;
  std::string_view x_unit;  // "mA" or "eV"
};

// plot_statistics
// Returns: the statistics of the lines in use, against the x axis of the
//   plot kind. Ends the program: never.
PlotStatistics plot_statistics(PlotKind kind, const FeTables& tables);

// What a plot tells its owner as it goes; any may be left empty.
struct PlotReports {
  // The device has opened (first call only).
  std::function<void()> device_opened;
  // A cursor event has changed the use flag of this line of that table.
  std::function<void(const FeLine& line, const FeSpecies& species)> flag_changed;
  // The statistics, when the plot has opened and after every pass that
  // followed a change of use flags.
  std::function<void(const PlotStatistics& statistics)> statistics;
  // A naming key inside the frame picked this line (no flag changes).
  std::function<void(const FeLine& line, const FeSpecies& species)> line_named;
};

// Colour indices and line styles; the markers and colours of the points are
// those of the table's species (FeSpecies).
inline constexpr int kBackgroundColour = 0;
inline constexpr int kForegroundColour = 1;
inline constexpr int kFullLine = 1;
inline constexpr int kDottedLine = 4;

// A point is picked when the cursor lies strictly closer than these, in the
// units of the axes. The x tolerance is 2.0 mA on the width axis; on the
// excitation axis it is the same share of the frame's width as 2.0 mA is of a
// 150 mA wide frame (0.0667 eV on the 0 to 5 eV frame), so that a click takes
// what it points at and not a band across the whole axis.
inline constexpr float kPickToleranceX = 2.0f;
inline constexpr float kPickToleranceWidthFrame = 150.0f;
inline constexpr float kPickToleranceY = 0.02f;

// pick_tolerance_x
// Returns: the x pick tolerance of a plot kind over a frame.
// Ends the program: never.
float pick_tolerance_x(PlotKind kind, const PlotFrame& frame);

// Further colour indices and line styles of what the plots add to the mean
// and band lines and the points: each species' fitted trend line (red dashed
// for Fe I, magenta dash-dotted for Fe II: colours and styles that no other
// element uses).
inline constexpr std::array<int, 2> kTrendColour = {2 /* red */, 6 /* magenta */};
inline constexpr std::array<int, 2> kTrendStyle = {2 /* dashed */, 3 /* dash-dot */};
// Rejected points are drawn larger (markers scale with the character height)
// so that a cross or plus covers at least as many pixels as the circle or
// square of a line in use.
inline constexpr float kMarkerHeight = 1.0f;
inline constexpr std::array<float, 2> kRejectedMarkerHeight = {2.5f, 3.3f};
inline constexpr float kTextHeight = 0.8f;
// Where the frame lies on the page (normalized device coordinates): room
// below it for the statistics rows and to its right for the legend.
inline constexpr float kViewportLeft = 0.09f, kViewportRight = 0.77f;
inline constexpr float kViewportBottom = 0.27f, kViewportTop = 0.90f;

// One line of the tables: table 0 is Fe I, 1 is Fe II; index is its place in
// that table.
struct TableLine {
  std::size_t table = 0;
  std::size_t index = 0;
  friend bool operator==(const TableLine&, const TableLine&) = default;
};

// picked_lines
//   The lines whose points lie inside the pick box around the cursor
//   (strictly closer than the tolerances, differences formed and compared in
//   32-bit reals): every one of them, not only the nearest, Fe I then Fe II in
//   table order.
// Returns: those lines. Ends the program: never.
std::vector<TableLine> picked_lines(PlotKind kind, const FeTables& tables, const PlotFrame& frame,
                                    float cursor_x, float cursor_y);

// change_flags
//   What a cursor character does to the picked lines: "A" rejects those in
//   use (flag -1 for Fe I, -2 for Fe II), "D" takes rejected ones back (+1,
//   +2); a flag of 0 and every other character change nothing.
// Returns: the lines whose flag changed, in the order given.
// Ends the program: never.
std::vector<TableLine> change_flags(FeTables& tables, const std::vector<TableLine>& picked,
                                    char character);

// is_naming_key
// Returns: true for a character that names the picked lines inside the frame:
//   any but "A", "D" (which change flags) and NUL (which leaves).
// Ends the program: never.
bool is_naming_key(char character);

// plot_page
//   The page of one pass, from the tables alone: the frame with its labels
//   and title (the title ends with the trimmed star name); the legend beside
//   the frame; the mean and the mean +- 2 sigma of the lines in use across
//   the frame, where they lie inside it; each species' trend line inside the
//   frame; the statistics rows below it; every line's point with its
//   species' marker for in use or rejected, except the lines left_out (a
//   blink). Places that do not fit in a 32-bit real are left out.
// Returns: the page. Ends the program: never.
PlotPage plot_page(PlotKind kind, const FeTables& tables, const PlotFrame& frame,
                   std::string_view trimmed_star_name, const PlotStatistics& statistics,
                   const std::vector<TableLine>& left_out = {});

// One of the two abundance plots, against equivalent width (PlotKind::Width)
// or against excitation potential (PlotKind::Excitation), with what it keeps
// from one call to the next: whether its device is open yet and where the
// cursor was. The plot modes own one for the whole run. The device is opened
// by the first call and never closed here.
class AbundancePlot {
 public:
  // device_name: the device opened by the first call, e.g. "/xw".
  AbundancePlot(PlotKind kind, std::string device_name);

  // show
  //   One call: the device is opened by the first call only; then the pass
  //   loop: the page of the tables is shown, a cursor event read and acted
  //   on, until the user leaves. "A" and "D" change use flags of the picked
  //   lines; a naming key inside the frame names them (PlotReports); every
  //   event that does not leave the plot makes the picked points blink (a
  //   momentary page without them). On leaving, the page of the flags as they
  //   are left is shown.
  // Returns: StopRequested at once, without picking, on "D" outside the
  //   frame; DeviceNotOpened, with nothing else asked of the device, when the
  //   first call's open fails; otherwise Returned.
  // Ends the program: never (its owner ends it on StopRequested).
  PlotExit show(PlotDevice& device, FeTables& tables, std::string_view trimmed_star_name,
                const PlotFrame& frame);

  // set_reports
  //   What the plot tells its owner from now on.
  // Returns: nothing. Ends the program: never.
  void set_reports(PlotReports reports) { reports_ = std::move(reports); }

  // page_set_up, device_name, cursor
  // Returns: whether the first call has been made (the device opened or
  //   tried), the device's name, and the last cursor event.
  // Ends the program: never.
  bool page_set_up() const { return page_set_up_; }
  const std::string& device_name() const { return device_name_; }
  const CursorEvent& cursor() const { return cursor_; }

 private:
  void report_changes(const FeTables& tables, const std::vector<TableLine>& changed) const;
  void report_names(const FeTables& tables, const std::vector<TableLine>& picked) const;

  PlotKind kind_;
  std::string device_name_;
  PlotReports reports_;
  bool page_set_up_ = false;  // the device is opened by the first call only
  CursorEvent cursor_;        // every request starts where the last one ended
};

}  // namespace ironsift
