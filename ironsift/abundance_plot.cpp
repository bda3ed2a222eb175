#include "abundance_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "text_fill.h"
#include "texts.h"

namespace ironsift {

namespace {

constexpr std::string_view kBoxOptions = "ABCTSN";

// The legend beside the frame and the statistics rows under its x label, in
// normalized device coordinates.
constexpr float kLegendMarkerX = 0.80f;
constexpr float kLegendTextX = 0.835f;
constexpr float kLegendTop = 0.87f;
constexpr float kLegendStep = 0.05f;
constexpr std::array<float, 3> kRowY = {0.125f, 0.085f, 0.045f};  // Fe I, Fe II, all
// Columns: name, n, mean, sigma, slope (on the row of all lines: Fe II - Fe I),
// the slope's t.
constexpr std::array<float, 6> kColumnX = {0.09f, 0.16f, 0.26f, 0.40f, 0.52f, 0.86f};

// World coordinates of a place on the page, through the frame's viewport
// (in double: the width of a frame near the 32-bit limits may not fit in a
// float; such a place comes out infinite and is not drawn).
float world_x(const PlotFrame& frame, float ndc) {
  return static_cast<float>(frame.xlo + (static_cast<double>(ndc) - kViewportLeft) /
                                            (kViewportRight - kViewportLeft) *
                                            (static_cast<double>(frame.xhi) - frame.xlo));
}
float world_y(const PlotFrame& frame, float ndc) {
  return static_cast<float>(frame.ylo + (static_cast<double>(ndc) - kViewportBottom) /
                                            (kViewportTop - kViewportBottom) *
                                            (static_cast<double>(frame.yhi) - frame.ylo));
}

bool finite_place(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

// The part of the line a = mean + slope (x - x_mean) inside the frame, as
// (x1, x2, y1, y2); false when it misses the frame.
bool trend_inside_frame(const SpeciesStatistics& s, const PlotFrame& frame,
                        std::array<double, 4>& segment) {
  double x1 = frame.xlo, x2 = frame.xhi;
  if (s.slope != 0.0) {
    // x where the line crosses the lower and the upper limit.
    double at_low = s.x_mean + (frame.ylo - s.mean) / s.slope;
    double at_high = s.x_mean + (frame.yhi - s.mean) / s.slope;
    if (at_low > at_high) std::swap(at_low, at_high);
    x1 = std::max(x1, at_low);
    x2 = std::min(x2, at_high);
  } else if (s.mean < frame.ylo || s.mean > frame.yhi) {
    return false;
  }
  if (!(x1 < x2)) return false;
  segment = {x1, x2, s.trend_at(x1), s.trend_at(x2)};
  for (double v : segment) {
    if (!std::isfinite(static_cast<float>(v))) return false;
  }
  return true;
}

}  // namespace

float pick_tolerance_x(PlotKind kind, const PlotFrame& frame) {
  if (kind == PlotKind::Width) return kPickToleranceX;
  return kPickToleranceX * ((frame.xhi - frame.xlo) / kPickToleranceWidthFrame);
}

PlotStatistics plot_statistics(PlotKind kind, const FeTables& tables) {
  PlotStatistics statistics;
  const bool width_plot = kind == PlotKind::Width;
  const auto views = tables.views();
  for (std::size_t t = 0; t < views.size(); ++t) {
    statistics.species[t] =
        species_statistics(views[t], width_plot ? &FeLine::width : &FeLine::excitation);
    statistics.pooled_n += statistics.species[t].n;
  }
  statistics.has_pooled = mean_and_sigma(tables, statistics.pooled_mean, statistics.pooled_sigma);
  statistics.x_unit = width_plot ? "mA" : "eV";
  return statistics;
}

namespace {

float x_value(PlotKind kind, const FeLine& line) {
  return kind == PlotKind::Width ? line.width : line.excitation;
}

// Appends a mark to the page. One of the same place and shape drawn before
// goes: the later lies on top, and a line or marker drawn twice over itself
// would look bolder on an anti-aliased device.
void add_mark(PlotPage& page, PlotMark mark) {
  std::erase_if(page.marks, [&](const PlotMark& m) {
    if (m.kind != mark.kind || m.x1 != mark.x1 || m.y1 != mark.y1) return false;
    switch (m.kind) {
      case PlotMark::Kind::Line: return m.x2 == mark.x2 && m.y2 == mark.y2 && m.style == mark.style;
      case PlotMark::Kind::Marker: return m.marker == mark.marker;
      case PlotMark::Kind::Text: return m.height == mark.height && m.text == mark.text;
    }
    return false;
  });
  page.marks.push_back(std::move(mark));
}

PlotMark line_mark(float x1, float x2, float y1, float y2, int colour, int style, bool clipped) {
  PlotMark mark;
  mark.kind = PlotMark::Kind::Line;
  mark.x1 = x1;
  mark.x2 = x2;
  mark.y1 = y1;
  mark.y2 = y2;
  mark.colour = colour;
  mark.style = style;
  mark.clipped = clipped;
  return mark;
}

PlotMark marker_mark(float x, float y, int marker, int colour, float height, bool clipped) {
  PlotMark mark;
  mark.kind = PlotMark::Kind::Marker;
  mark.x1 = x;
  mark.y1 = y;
  mark.marker = marker;
  mark.colour = colour;
  mark.height = height;
  mark.clipped = clipped;
  return mark;
}

PlotMark text_mark(float x, float y, std::string text, int colour) {
  PlotMark mark;
  mark.kind = PlotMark::Kind::Text;
  mark.x1 = x;
  mark.y1 = y;
  mark.text = std::move(text);
  mark.colour = colour;
  mark.height = kTextHeight;
  // Texts lie beside the frame (legend) or below it (statistics rows).
  mark.clipped = false;
  return mark;
}

// The legend beside the frame: a marker or a line sample and its name per row.
void add_legend(PlotPage& page, const PlotFrame& frame) {
  const float marker_x = world_x(frame, kLegendMarkerX);
  const float line_left = world_x(frame, kLegendMarkerX - 0.015f);
  const float line_right = world_x(frame, kLegendMarkerX + 0.015f);
  const float text_x = world_x(frame, kLegendTextX);
  // The text's middle at the row: a text is placed by its baseline.
  const float text_drop = static_cast<float>(-0.008 / (kViewportTop - kViewportBottom) *
                                             (static_cast<double>(frame.yhi) - frame.ylo));
  int row = 0;
  const auto row_y = [&] { return world_y(frame, kLegendTop - kLegendStep * row); };
  const auto label = [&](int colour, std::string_view text) {
    const float y = row_y() + text_drop;
    if (finite_place(text_x, y)) add_mark(page, text_mark(text_x, y, std::string(text), colour));
    ++row;
  };
  const auto marker = [&](int colour, int number, float height, std::string_view text) {
    if (finite_place(marker_x, row_y())) {
      add_mark(page, marker_mark(marker_x, row_y(), number, colour, height, false));
    }
    label(colour, text);
  };
  const auto sample = [&](int colour, int style, std::string_view text) {
    if (finite_place(line_left, row_y()) && std::isfinite(line_right)) {
      add_mark(page, line_mark(line_left, line_right, row_y(), row_y(), colour, style, false));
    }
    label(colour, text);
  };
  marker(kFe1.colour, kFe1.in_use_marker, kMarkerHeight, texts::kLegendFe1);
  marker(kFe2.colour, kFe2.in_use_marker, kMarkerHeight, texts::kLegendFe2);
  marker(kFe1.colour, kFe1.rejected_marker, kRejectedMarkerHeight[0], texts::kLegendRejectedFe1);
  marker(kFe2.colour, kFe2.rejected_marker, kRejectedMarkerHeight[1], texts::kLegendRejectedFe2);
  sample(kTrendColour[0], kTrendStyle[0], texts::kLegendTrendFe1);
  sample(kTrendColour[1], kTrendStyle[1], texts::kLegendTrendFe2);
  sample(kForegroundColour, kFullLine, texts::kLegendMean);
  sample(kForegroundColour, kDottedLine, texts::kLegendBand);
}

// The mean (full) and the mean +- 2 sigma (dotted) across the frame, each
// where it lies inside the frame (its edge included). With no line in use
// there is no mean, and a sigma beyond the 32-bit range would put a line at
// infinity: no lines then.
void add_statistic_lines(PlotPage& page, const PlotStatistics& statistics, const PlotFrame& frame) {
  if (!statistics.has_pooled) return;
  const float mean = statistics.pooled_mean;
  const float upper = mean + 2.0f * statistics.pooled_sigma;
  const float lower = mean - 2.0f * statistics.pooled_sigma;
  if (!std::isfinite(upper) || !std::isfinite(lower)) return;
  for (auto [y, style] :
       {std::pair{mean, kFullLine}, std::pair{upper, kDottedLine}, std::pair{lower, kDottedLine}}) {
    if (y < frame.ylo || y > frame.yhi) continue;
    add_mark(page, line_mark(frame.xlo, frame.xhi, y, y, kForegroundColour, style, true));
  }
}

// Each species' trend line inside the frame and the statistics rows below it.
void add_trends_and_rows(PlotPage& page, const PlotStatistics& statistics, const PlotFrame& frame) {
  const std::array<const FeSpecies*, 2> species = {&kFe1, &kFe2};
  std::vector<PlotMark> texts;
  const auto row = [&](std::size_t r, int colour, std::string_view name, int n, bool has_mean,
                       double mean, double sigma, std::string slope, std::string t) {
    const float y = world_y(frame, kRowY[r]);
    std::array<std::string, 6> cells = {
        std::string(name),
        velko::fill_text(texts::kPlotCountCell, {{"n", std::to_string(n)}}),
        {},
        {},
        std::move(slope),
        std::move(t)};
    if (has_mean) {
      cells[2] = velko::fill_text(texts::kPlotMeanCell, {{"mean", velko::decimal_text(mean, 3)}});
      cells[3] =
          velko::fill_text(texts::kPlotSigmaCell, {{"sigma", velko::decimal_text(sigma, 3)}});
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const float x = world_x(frame, kColumnX[c]);
      if (!cells[c].empty() && finite_place(x, y))
        texts.push_back(text_mark(x, y, cells[c], colour));
    }
  };
  for (std::size_t t = 0; t < species.size(); ++t) {
    const SpeciesStatistics& s = statistics.species[t];
    row(t, species[t]->colour, species[t]->name, s.n, s.n > 0, s.mean, s.sigma,
        s.n > 0
            ? velko::fill_text(texts::kPlotSlopeCell,
                               {{"slope", slope_text(s, texts::kPlotPlusMinus, statistics.x_unit)}})
            : std::string(),
        s.has_slope_t
            ? velko::fill_text(texts::kPlotSlopeTCell, {{"t", velko::decimal_text(s.slope_t, 2)}})
            : std::string());
    std::array<double, 4> segment{};
    if (s.has_slope && trend_inside_frame(s, frame, segment)) {
      add_mark(page, line_mark(static_cast<float>(segment[0]), static_cast<float>(segment[1]),
                               static_cast<float>(segment[2]), static_cast<float>(segment[3]),
                               kTrendColour[t], kTrendStyle[t], true));
    }
  }
  const IonisationBalance balance =
      ionisation_balance(statistics.species[0], statistics.species[1]);
  std::string balance_cell;
  if (balance.has_difference) {
    balance_cell =
        velko::fill_text(texts::kPlotBalanceCell,
                         {{"difference", velko::decimal_text(balance.difference, 3)},
                          {"error", balance.has_error ? velko::decimal_text(balance.error, 3)
                                                      : std::string(texts::kPlotNone)}});
  }
  row(2, kForegroundColour, texts::kPooledRowName, statistics.pooled_n, statistics.has_pooled,
      statistics.pooled_mean, statistics.pooled_sigma, std::move(balance_cell), std::string());
  for (PlotMark& text : texts) add_mark(page, std::move(text));
}

}  // namespace

std::vector<TableLine> picked_lines(PlotKind kind, const FeTables& tables, const PlotFrame& frame,
                                    float cursor_x, float cursor_y) {
  const float tolerance_x = pick_tolerance_x(kind, frame);
  std::vector<TableLine> picked;
  const auto views = tables.views();
  for (std::size_t t = 0; t < views.size(); ++t) {
    for (std::size_t i = 0; i < views[t].lines.size(); ++i) {
      const FeLine& line = views[t].lines[i];
      const float dx = cursor_x - x_value(kind, line);
      const float dy = cursor_y - line.abundance;
      if (std::fabs(dx) < tolerance_x && std::fabs(dy) < kPickToleranceY) picked.push_back({t, i});
    }
  }
  return picked;
}

std::vector<TableLine> change_flags(FeTables& tables, const std::vector<TableLine>& picked,
                                    char character) {
  std::vector<TableLine> changed;
  const auto views = tables.views();
  for (const TableLine& at : picked) {
    if (at.table >= views.size() || at.index >= views[at.table].lines.size()) continue;
    const FeSpecies& species = views[at.table].species;
    FeLine& line = views[at.table].lines[at.index];
    const std::int32_t before = line.use_flag;
    if (character == 'A' && line.use_flag > 0) {
      line.use_flag = -species.in_use_flag;
    } else if (character == 'D' && line.use_flag < 0) {
      line.use_flag = species.in_use_flag;
    }
    if (line.use_flag != before) changed.push_back(at);
  }
  return changed;
}

bool is_naming_key(char character) {
  return character != 'A' && character != 'D' && character != '\0';
}

PlotPage plot_page(PlotKind kind, const FeTables& tables, const PlotFrame& frame,
                   std::string_view trimmed_star_name, const PlotStatistics& statistics,
                   const std::vector<TableLine>& left_out) {
  PlotPage page;
  page.frame = frame;
  page.viewport = {kViewportLeft, kViewportRight, kViewportBottom, kViewportTop};
  page.box_options = std::string(kBoxOptions);
  const bool width_plot = kind == PlotKind::Width;
  page.x_label = width_plot ? texts::kWidthAxisLabel : texts::kExcitationAxisLabel;
  page.y_label = texts::kAbundanceAxisLabel;
  page.title = std::string(width_plot ? texts::kWidthPlotTitle : texts::kExcitationPlotTitle);
  page.title += trimmed_star_name;
  page.momentary = !left_out.empty();
  // In this order, each on top of the ones before: legend, mean and band,
  // trend lines, statistics rows, the points.
  add_legend(page, frame);
  add_statistic_lines(page, statistics, frame);
  add_trends_and_rows(page, statistics, frame);
  const auto views = tables.views();
  for (std::size_t t = 0; t < views.size(); ++t) {
    const FeSpecies& species = views[t].species;
    for (std::size_t i = 0; i < views[t].lines.size(); ++i) {
      if (std::find(left_out.begin(), left_out.end(), TableLine{t, i}) != left_out.end()) continue;
      const FeLine& line = views[t].lines[i];
      const bool in_use = line.use_flag > 0;
      add_mark(page,
               marker_mark(x_value(kind, line), line.abundance,
                           in_use ? species.in_use_marker : species.rejected_marker, species.colour,
                           in_use ? kMarkerHeight : kRejectedMarkerHeight[t], true));
    }
  }
  return page;
}

AbundancePlot::AbundancePlot(PlotKind kind, std::string device_name)
    : kind_(kind), device_name_(std::move(device_name)) {}

void AbundancePlot::report_changes(const FeTables& tables,
                                   const std::vector<TableLine>& changed) const {
  if (!reports_.flag_changed) return;
  const auto views = tables.views();
  for (const TableLine& at : changed) {
    reports_.flag_changed(views[at.table].lines[at.index], views[at.table].species);
  }
}

void AbundancePlot::report_names(const FeTables& tables,
                                 const std::vector<TableLine>& picked) const {
  if (!reports_.line_named) return;
  const auto views = tables.views();
  for (const TableLine& at : picked) {
    reports_.line_named(views[at.table].lines[at.index], views[at.table].species);
  }
}

PlotExit AbundancePlot::show(PlotDevice& device, FeTables& tables,
                             std::string_view trimmed_star_name, const PlotFrame& frame) {
  const bool opening = !page_set_up_;
  if (opening) {
    page_set_up_ = true;
    // Nothing more goes to a device that did not open: the user would review
    // nothing.
    if (!device.open(device_name_)) return PlotExit::DeviceNotOpened;
    if (reports_.device_opened) reports_.device_opened();
  }
  bool report = opening;
  for (;;) {
    PlotStatistics statistics = plot_statistics(kind_, tables);
    device.show(plot_page(kind_, tables, frame, trimmed_star_name, statistics));
    if (report && reports_.statistics) reports_.statistics(statistics);

    cursor_ = device.read_cursor(cursor_);
    const float cx = cursor_.x;
    const float cy = cursor_.y;
    const char ch = cursor_.character;
    // The frame's edge counts as inside; NUL (no cursor, or the request
    // failed) leaves wherever it is.
    const bool outside = cx < frame.xlo || cx > frame.xhi || cy < frame.ylo || cy > frame.yhi;
    if (outside && ch == 'D') return PlotExit::StopRequested;
    const bool leave = outside || ch == '\0';

    const std::vector<TableLine> picked = picked_lines(kind_, tables, frame, cx, cy);
    if (!leave && is_naming_key(ch)) report_names(tables, picked);
    const std::vector<TableLine> changed = change_flags(tables, picked, ch);
    report_changes(tables, changed);
    report = !changed.empty();
    if (leave) {
      // The page shows the flags and statistics as they are left.
      if (report) {
        statistics = plot_statistics(kind_, tables);
        device.show(plot_page(kind_, tables, frame, trimmed_star_name, statistics));
        if (reports_.statistics) reports_.statistics(statistics);
      }
      return PlotExit::Returned;
    }
    // The picked points blink: a page without them, then the next pass.
    if (!picked.empty()) {
      device.show(plot_page(kind_, tables, frame, trimmed_star_name, statistics, picked));
    }
  }
}

}  // namespace ironsift
