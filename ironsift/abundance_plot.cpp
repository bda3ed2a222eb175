#include "abundance_plot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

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
constexpr std::array<float, 5> kColumnX = {0.09f, 0.16f, 0.26f, 0.40f, 0.52f};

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

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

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
  statistics.has_pooled =
      mean_and_sigma(tables, statistics.pooled_mean, statistics.pooled_sigma);
  statistics.x_unit = width_plot ? "mA" : "eV";
  return statistics;
}

AbundancePlot::AbundancePlot(PlotKind kind, std::string device_name)
    : kind_(kind), device_name_(std::move(device_name)) {}

float AbundancePlot::x_value(const FeLine& line) const {
  return kind_ == PlotKind::Width ? line.width : line.excitation;
}

bool AbundancePlot::set_up(PlotDevice& device, std::string_view trimmed_star_name,
                           const PlotFrame& frame) {
  page_set_up_ = true;
  // Nothing more goes to a device that did not open: the library would
  // complain at every call, and the user would review nothing.
  if (device.begin(0, device_name_, 1, 1) != 1) return false;
  device.environment(frame.xlo, frame.xhi, frame.ylo, frame.yhi, 0, -2);
  // The frame leaves room for the statistics rows below it and the legend to
  // its right; the world window stays the plot frame.
  device.set_viewport(kViewportLeft, kViewportRight, kViewportBottom, kViewportTop);
  // White background and black foreground on every device: the picture looks
  // the same in a window and in a file, and erasing (drawing in colour 0)
  // matches the background that the page was cleared to.
  device.set_colour_representation(kBackgroundColour, 1.0f, 1.0f, 1.0f);
  device.set_colour_representation(kForegroundColour, 0.0f, 0.0f, 0.0f);
  device.set_colour_index(kForegroundColour);
  device.box(kBoxOptions, 0.0f, 0, kBoxOptions, 0.0f, 0);
  const bool width_plot = kind_ == PlotKind::Width;
  std::string title(width_plot ? texts::kWidthPlotTitle : texts::kExcitationPlotTitle);
  title += trimmed_star_name;
  device.label(width_plot ? texts::kWidthAxisLabel : texts::kExcitationAxisLabel,
               texts::kAbundanceAxisLabel, title);
  draw_legend(device, frame);
  if (reports_.device_opened) reports_.device_opened();
  return true;
}

void AbundancePlot::draw_legend(PlotDevice& device, const PlotFrame& frame) const {
  const float marker_x = world_x(frame, kLegendMarkerX);
  const float line_left = world_x(frame, kLegendMarkerX - 0.015f);
  const float line_right = world_x(frame, kLegendMarkerX + 0.015f);
  const float text_x = world_x(frame, kLegendTextX);
  // The text's middle at the row: a text is placed by its baseline.
  const float text_drop = static_cast<float>(
      -0.008 / (kViewportTop - kViewportBottom) * (static_cast<double>(frame.yhi) - frame.ylo));
  // The legend lies beside the frame, outside the viewport.
  device.set_clipping(false);
  int row = 0;
  const auto row_y = [&] { return world_y(frame, kLegendTop - kLegendStep * row); };
  const auto label = [&](int colour, std::string_view text) {
    const float y = row_y() + text_drop;
    if (finite_place(text_x, y)) {
      device.set_colour_index(colour);
      device.set_character_height(kTextHeight);
      device.text(text_x, y, 0.0f, 0.0f, text);
    }
    ++row;
  };
  const auto marker = [&](int colour, int number, float height, std::string_view text) {
    if (finite_place(marker_x, row_y())) {
      device.set_colour_index(colour);
      device.set_character_height(height);
      device.point(marker_x, row_y(), number);
    }
    label(colour, text);
  };
  const auto sample = [&](int colour, int style, std::string_view text) {
    if (finite_place(line_left, row_y()) && std::isfinite(line_right)) {
      device.set_colour_index(colour);
      device.set_line_style(style);
      device.line(line_left, line_right, row_y(), row_y());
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
  device.set_line_style(kFullLine);
  device.set_character_height(kMarkerHeight);
  device.set_colour_index(kForegroundColour);
  device.set_clipping(true);
}

void AbundancePlot::draw_statistic_lines(PlotDevice& device) const {
  device.set_line_style(kFullLine);
  device.line(lines_.x_left, lines_.x_right, lines_.mean, lines_.mean);
  device.set_line_style(kDottedLine);
  device.line(lines_.x_left, lines_.x_right, lines_.upper, lines_.upper);
  device.set_line_style(kDottedLine);
  device.line(lines_.x_left, lines_.x_right, lines_.lower, lines_.lower);
}

AbundancePlot::Overlay AbundancePlot::make_overlay(const PlotStatistics& statistics,
                                                   const PlotFrame& frame) const {
  Overlay overlay;
  const std::array<const FeSpecies*, 2> species = {&kFe1, &kFe2};
  const auto row = [&](std::size_t r, int colour, std::string_view name, int n, bool has_mean,
                       double mean, double sigma, std::string slope) {
    const float y = world_y(frame, kRowY[r]);
    std::array<std::string, 5> cells = {std::string(name), "n " + std::to_string(n), {}, {},
                                        std::move(slope)};
    if (has_mean) {
      cells[2] = "mean " + formatted("%.3f", mean);
      cells[3] = std::string(texts::kPlotSigma) + formatted("%.3f", sigma);
    }
    for (std::size_t c = 0; c < cells.size(); ++c) {
      const float x = world_x(frame, kColumnX[c]);
      if (!cells[c].empty() && finite_place(x, y)) overlay.texts.push_back({x, y, colour, cells[c]});
    }
  };
  for (std::size_t t = 0; t < species.size(); ++t) {
    const SpeciesStatistics& s = statistics.species[t];
    row(t, species[t]->colour, species[t]->name, s.n, s.n > 0, s.mean, s.sigma,
        s.n > 0 ? "slope " + slope_text(s, texts::kPlotPlusMinus, statistics.x_unit)
                : std::string());
    std::array<double, 4> segment{};
    if (s.has_slope && trend_inside_frame(s, frame, segment)) {
      overlay.lines.push_back({static_cast<float>(segment[0]), static_cast<float>(segment[1]),
                               static_cast<float>(segment[2]), static_cast<float>(segment[3]),
                               kTrendColour[t], kTrendStyle[t]});
    }
  }
  row(2, kForegroundColour, texts::kPooledRowName, statistics.pooled_n, statistics.has_pooled,
      statistics.pooled_mean, statistics.pooled_sigma, std::string());
  return overlay;
}

void AbundancePlot::draw_overlay(PlotDevice& device, bool erase) const {
  for (const OverlayLine& line : overlay_.lines) {
    device.set_colour_index(erase ? kBackgroundColour : line.colour);
    device.set_line_style(line.style);
    device.line(line.x1, line.x2, line.y1, line.y2);
  }
  device.set_line_style(kFullLine);
  device.set_character_height(kTextHeight);
  for (const OverlayText& text : overlay_.texts) {
    device.set_colour_index(erase ? kBackgroundColour : text.colour);
    device.text(text.x, text.y, 0.0f, 0.0f, text.text);
  }
  device.set_character_height(kMarkerHeight);
  device.set_colour_index(kForegroundColour);
}

std::span<int> AbundancePlot::markers(std::size_t table_index) {
  return table_index == 0 ? std::span<int>(markers_).first(kFe1Capacity)
                          : std::span<int>(markers_).subspan(kFe1Capacity);
}

std::span<const int> AbundancePlot::markers(std::size_t table_index) const {
  return table_index == 0 ? std::span<const int>(markers_).first(kFe1Capacity)
                          : std::span<const int>(markers_).subspan(kFe1Capacity);
}

void AbundancePlot::draw_points(PlotDevice& device, const FeTables& tables) {
  const auto views = tables.views();
  for (std::size_t t = 0; t < views.size(); ++t) {
    const FeSpecies& species = views[t].species;
    const std::span<int> memory = markers(t);
    for (std::size_t i = 0; i < views[t].lines.size(); ++i) {
      const FeLine& line = views[t].lines[i];
      const bool in_use = line.use_flag > 0;
      const int marker = in_use ? species.in_use_marker : species.rejected_marker;
      memory[i] = marker;
      device.set_colour_index(species.colour);
      device.set_character_height(in_use ? kMarkerHeight : kRejectedMarkerHeight[t]);
      device.point(x_value(line), line.abundance, marker);
    }
  }
  device.set_character_height(kMarkerHeight);
}

bool AbundancePlot::pick(PlotDevice& device, FeTables& tables, float cx, float cy, char ch,
                         float tolerance_x) const {
  // Every point inside the tolerance box is picked, not only the nearest. The
  // differences are formed and compared in 32-bit reals.
  const auto picked = [&](const FeLine& line) {
    const float dx = cx - x_value(line);
    const float dy = cy - line.abundance;
    return std::fabs(dx) < tolerance_x && std::fabs(dy) < kPickToleranceY;
  };
  bool changed = false;
  const auto views = tables.views();
  for (std::size_t t = 0; t < views.size(); ++t) {
    const FeSpecies& species = views[t].species;
    const std::span<const int> memory = markers(t);
    for (std::size_t i = 0; i < views[t].lines.size(); ++i) {
      FeLine& line = views[t].lines[i];
      if (!picked(line)) continue;
      device.set_colour_index(kBackgroundColour);
      device.set_character_height(memory[i] == species.rejected_marker ? kRejectedMarkerHeight[t]
                                                                        : kMarkerHeight);
      device.point(x_value(line), line.abundance, memory[i]);
      device.set_character_height(kMarkerHeight);
      device.set_colour_index(species.colour);
      const std::int32_t before = line.use_flag;
      if (ch == 'A' && line.use_flag > 0) {
        line.use_flag = -species.in_use_flag;
      } else if (ch == 'D' && line.use_flag < 0) {
        line.use_flag = species.in_use_flag;
      }
      if (line.use_flag != before) {
        changed = true;
        if (reports_.flag_changed) reports_.flag_changed(line, species);
      }
    }
  }
  return changed;
}

PlotExit AbundancePlot::show(PlotDevice& device, FeTables& tables,
                             std::string_view trimmed_star_name, const PlotFrame& frame) {
  const bool opening = !page_set_up_;
  if (opening && !set_up(device, trimmed_star_name, frame)) return PlotExit::DeviceNotOpened;

  const float tolerance_x = pick_tolerance_x(kind_, frame);
  bool report = opening;
  bool leave = false;
  for (;;) {
    const PlotStatistics statistics = plot_statistics(kind_, tables);
    const float mean = statistics.pooled_mean;
    const float sigma = statistics.pooled_sigma;
    device.set_colour_index(kForegroundColour);
    lines_.x_left = frame.xlo;
    lines_.x_right = frame.xhi;
    lines_.mean = mean;
    lines_.upper = mean + 2.0f * sigma;
    lines_.lower = mean - 2.0f * sigma;
    // With no line in use there is no mean: no lines are drawn, so the picture
    // shows the rejected markers alone. A sigma beyond the 32-bit range would
    // put a line at infinity; it is not drawn either.
    lines_.drawn =
        statistics.has_pooled && std::isfinite(lines_.upper) && std::isfinite(lines_.lower);
    if (lines_.drawn) draw_statistic_lines(device);
    overlay_ = make_overlay(statistics, frame);
    draw_overlay(device, false);
    draw_points(device, tables);
    if (report && reports_.statistics) reports_.statistics(statistics);

    if (trace_cursor_) {
      std::fprintf(stderr, "cursor-request\n");
      std::fflush(stderr);
    }
    device.cursor(cursor_.x, cursor_.y, cursor_.character);
    const float cx = cursor_.x;
    const float cy = cursor_.y;
    const char ch = cursor_.character;
    if (trace_cursor_) {
      std::fprintf(stderr, "cursor %.9g %.9g %d\n", static_cast<double>(cx),
                   static_cast<double>(cy), static_cast<int>(static_cast<unsigned char>(ch)));
      std::fflush(stderr);
    }

    // The frame's edge counts as inside.
    if (cx < frame.xlo || cx > frame.xhi || cy < frame.ylo || cy > frame.yhi) {
      leave = true;
      if (ch == 'D') return PlotExit::StopRequested;
    }
    // NUL: the device has no cursor, or the request failed.
    if (ch == '\0') leave = true;

    report = pick(device, tables, cx, cy, ch, tolerance_x);
    if (leave) {
      // The picture shows the statistics of the flags as they are left.
      if (report) {
        const PlotStatistics now = plot_statistics(kind_, tables);
        draw_overlay(device, true);
        overlay_ = make_overlay(now, frame);
        draw_overlay(device, false);
        if (reports_.statistics) reports_.statistics(now);
      }
      return PlotExit::Returned;
    }

    if (lines_.drawn) {
      device.set_colour_index(kBackgroundColour);
      draw_statistic_lines(device);
      device.set_colour_index(kForegroundColour);
    }
    draw_overlay(device, true);
  }
}

}  // namespace ironsift
