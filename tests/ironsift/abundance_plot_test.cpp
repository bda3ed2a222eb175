// The abundance plots: the page of a pass as a value, picking as a function of
// the tables, the frame and the cursor, and the pass loop driven through a
// device that keeps the pages it is shown and answers scripted cursor events.
#include "abundance_plot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "abundance_stats.h"
#include "fe_lines.h"
#include "recording_plot_device.h"

namespace {

using ironsift::AbundancePlot;
using ironsift::FeTables;
using ironsift::PlotExit;
using ironsift::PlotFrame;
using ironsift::PlotKind;
using ironsift::PlotMark;
using ironsift::PlotPage;
using ironsift::TableLine;
using ironsift_test::add_fe1;
using ironsift_test::add_fe2;
using ironsift_test::CursorEvent;
using ironsift_test::RecordingPlotDevice;
using Kind = PlotMark::Kind;

const PlotFrame kWidthFrame{0.0f, 150.0f, 7.0f, 8.0f};

PlotPage page_of(PlotKind kind, const FeTables& t, const PlotFrame& frame,
                 const std::vector<TableLine>& left_out = {}) {
  return ironsift::plot_page(kind, t, frame, "HD123", ironsift::plot_statistics(kind, t), left_out);
}

// The lines of the page inside the frame (clipped), as (y1, y2, colour, style).
std::vector<std::tuple<float, float, int, int>> frame_lines(const PlotPage& page) {
  std::vector<std::tuple<float, float, int, int>> found;
  for (const PlotMark& m : page.marks) {
    if (m.kind == Kind::Line && m.clipped) found.emplace_back(m.y1, m.y2, m.colour, m.style);
  }
  return found;
}

std::vector<PlotMark> markers_at(const PlotPage& page, float x, float y) {
  std::vector<PlotMark> found;
  for (const PlotMark& m : page.marks) {
    if (m.kind == Kind::Marker && m.clipped && m.x1 == x && m.y1 == y) found.push_back(m);
  }
  return found;
}

// The texts in one colour joined with "|", in drawing order.
std::string texts_in(const PlotPage& page, int colour) {
  std::string joined;
  for (const PlotMark& m : page.marks) {
    if (m.kind == Kind::Text && m.colour == colour) joined += m.text + "|";
  }
  return joined;
}

// ---- the page of a pass ----------------------------------------------------

TEST(PlotPage, ASmallStarGivesFrameLinesPointsTrendRowsAndLegend) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  add_fe1(t, 80.0f, 7.8f);
  add_fe2(t, 60.0f, 7.6f);
  const PlotPage page = page_of(PlotKind::Width, t, kWidthFrame);
  EXPECT_EQ(page.frame.xhi, 150.0f);
  EXPECT_EQ(page.box_options, "ABCTSN");
  EXPECT_EQ(page.x_label, "\\frEquivalent width (mA)");
  EXPECT_EQ(page.y_label, "\\frFe Anundance");
  EXPECT_EQ(page.title, "\\frA vs. W relation: HD123");
  EXPECT_FALSE(page.momentary);
  // The frame is set back from the page's edges for rows and legend.
  EXPECT_EQ(page.viewport.left, 0.09f);
  EXPECT_EQ(page.viewport.right, 0.77f);
  EXPECT_EQ(page.viewport.bottom, 0.27f);
  EXPECT_EQ(page.viewport.top, 0.90f);

  // The mean of 7.4, 7.8, 7.6 (full) and mean +- 2 sigma (dotted), black,
  // across the frame; then the Fe I trend through (40, 7.4) and (80, 7.8)
  // (slope 0.01 per mA), red dashed as far as it stays inside: 7.0 at 0, 8.0
  // at 100. One Fe II line: no trend line for it.
  float mean = 0.0f, sigma = 0.0f;
  ASSERT_TRUE(ironsift::mean_and_sigma(t, mean, sigma));
  const auto lines = frame_lines(page);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::make_tuple(mean, mean, 1, 1));
  EXPECT_EQ(lines[1], std::make_tuple(mean + 2.0f * sigma, mean + 2.0f * sigma, 1, 4));
  EXPECT_EQ(lines[2], std::make_tuple(mean - 2.0f * sigma, mean - 2.0f * sigma, 1, 4));
  const PlotMark& trend = *std::find_if(
      page.marks.begin(), page.marks.end(),
      [](const PlotMark& m) { return m.kind == Kind::Line && m.clipped && m.colour == 2; });
  EXPECT_EQ(trend.style, 2);
  EXPECT_NEAR(trend.x1, 0.0f, 1e-3);
  EXPECT_NEAR(trend.y1, 7.0f, 1e-5);
  EXPECT_NEAR(trend.x2, 100.0f, 1e-3);
  EXPECT_NEAR(trend.y2, 8.0f, 1e-5);
  for (const PlotMark& m : page.marks) {
    if (m.kind == Kind::Line && m.clipped) {
      EXPECT_EQ(m.x1 == 0.0f && m.x2 == 150.0f, m.colour == 1);
    }
  }

  // Points at (width, abundance): Fe I blue circles, Fe II a green square;
  // they come last, on top of everything else.
  for (auto [x, y, marker, colour] : {std::tuple{40.0f, 7.4f, 4, 4}, std::tuple{80.0f, 7.8f, 4, 4},
                                      std::tuple{60.0f, 7.6f, 6, 3}}) {
    const std::vector<PlotMark> at = markers_at(page, x, y);
    ASSERT_EQ(at.size(), 1u) << x;
    EXPECT_EQ(at[0].marker, marker);
    EXPECT_EQ(at[0].colour, colour);
    EXPECT_EQ(at[0].height, 1.0f);
  }
  EXPECT_EQ(page.marks.back().kind, Kind::Marker);
  EXPECT_EQ(page.marks.back().x1, 60.0f);

  // The statistics rows: Fe I in blue, Fe II in green, the pooled row black.
  const std::string fe1 = texts_in(page, 4);
  EXPECT_EQ(fe1.substr(fe1.find("Fe I|n 2|")),
            "Fe I|n 2|mean 7.600|\\gs 0.200|slope 0.0100 \\(2233) none per mA|");
  EXPECT_NE(texts_in(page, 3).find("Fe II|n 1|mean 7.600|\\gs 0.000|slope none|"),
            std::string::npos);
  EXPECT_NE(texts_in(page, 1).find("all|n 3|mean 7.600|\\gs 0.163|"), std::string::npos);

  // The legend beside the frame: the four markers, the two trend lines and
  // the mean and band lines, each named; nothing of it clipped.
  std::vector<std::string> legend;
  std::vector<std::tuple<int, int, float>> legend_markers;  // marker, colour, height
  std::vector<std::pair<int, int>> legend_lines;            // colour, style
  for (const PlotMark& m : page.marks) {
    if (m.clipped || m.x1 <= 150.0f) continue;
    if (m.kind == Kind::Text) legend.push_back(m.text);
    if (m.kind == Kind::Marker) legend_markers.emplace_back(m.marker, m.colour, m.height);
    if (m.kind == Kind::Line) legend_lines.emplace_back(m.colour, m.style);
  }
  EXPECT_EQ(legend,
            (std::vector<std::string>{"Fe I", "Fe II", "rejected Fe I", "rejected Fe II",
                                      "Fe I trend", "Fe II trend", "mean", "mean \\(2233) 2\\gs"}));
  EXPECT_EQ(legend_markers, (std::vector<std::tuple<int, int, float>>{
                                {4, 4, 1.0f}, {6, 3, 1.0f}, {5, 4, 2.5f}, {2, 3, 3.3f}}));
  EXPECT_EQ(legend_lines, (std::vector<std::pair<int, int>>{{2, 2}, {6, 3}, {1, 1}, {1, 4}}));
  // Every text lies beside or below the frame and is drawn unclipped.
  for (const PlotMark& m : page.marks) {
    if (m.kind == Kind::Text) {
      EXPECT_FALSE(m.clipped) << m.text;
    }
  }
}

TEST(PlotPage, RowsGiveEachSlopesTAndTheIonisationBalance) {
  // Fe I: slope 0.015 per mA with error 0.00289 (t 5.20), mean 7.533, sigma
  // 0.125; Fe II: mean 7.800, sigma 0.100. Fe II - Fe I = 0.267, its error the
  // two means' errors in quadrature: sqrt(0.125^2 / 3 + 0.1^2 / 2) = 0.101.
  FeTables t;
  add_fe1(t, 10.0f, 7.4f);
  add_fe1(t, 20.0f, 7.5f);
  add_fe1(t, 30.0f, 7.7f);
  add_fe2(t, 40.0f, 7.7f);
  add_fe2(t, 50.0f, 7.9f);
  const PlotPage page = page_of(PlotKind::Width, t, kWidthFrame);
  const std::string fe1 = texts_in(page, 4);
  EXPECT_EQ(fe1.substr(fe1.find("Fe I|n 3|")),
            "Fe I|n 3|mean 7.533|\\gs 0.125|slope 0.0150 \\(2233) 0.00289 per mA|t 5.20|");
  // Two Fe II lines: a slope without an error, so no t.
  EXPECT_EQ(texts_in(page, 3).find("t "), std::string::npos) << texts_in(page, 3);
  const std::string all = texts_in(page, 1);
  EXPECT_EQ(all.substr(all.find("all|")),
            "all|n 5|mean 7.640|\\gs 0.174|Fe II - Fe I 0.267 \\(2233) 0.101|");
  // One line of a species: a difference without an error; none of a species:
  // no difference.
  t.fe2.lines[1].use_flag = -2;
  EXPECT_NE(texts_in(page_of(PlotKind::Width, t, kWidthFrame), 1)
                .find("Fe II - Fe I 0.167 \\(2233) none|"),
            std::string::npos);
  t.fe2.lines[0].use_flag = -2;
  EXPECT_EQ(texts_in(page_of(PlotKind::Width, t, kWidthFrame), 1).find("Fe II - Fe I"),
            std::string::npos);
}

TEST(PlotPage, RejectedPointsAreLargerCrossesAndPlusesAndLeaveTheMean) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f, -1);
  add_fe1(t, 60.0f, 7.5f, 0);  // flag 0: drawn rejected, not in the mean
  add_fe1(t, 80.0f, 7.8f);
  add_fe2(t, 90.0f, 7.6f, -2);
  const PlotPage page = page_of(PlotKind::Width, t, kWidthFrame);
  EXPECT_EQ(markers_at(page, 40.0f, 7.4f).at(0).marker, 5);
  EXPECT_EQ(markers_at(page, 40.0f, 7.4f).at(0).height, 2.5f);
  EXPECT_EQ(markers_at(page, 60.0f, 7.5f).at(0).marker, 5);
  EXPECT_EQ(markers_at(page, 90.0f, 7.6f).at(0).marker, 2);
  EXPECT_EQ(markers_at(page, 90.0f, 7.6f).at(0).height, 3.3f);
  // One line in use: sigma 0, the band lines lie on the mean and the dotted
  // one is drawn once.
  EXPECT_EQ(frame_lines(page), (std::vector<std::tuple<float, float, int, int>>{
                                   {7.8f, 7.8f, 1, 1}, {7.8f, 7.8f, 1, 4}}));
  EXPECT_NE(texts_in(page, 3).find("Fe II|n 0|"), std::string::npos);
}

TEST(PlotPage, MeanAndBandLinesOnlyWhereTheyLieInsideTheFrame) {
  // Two lines at 7.05 and 7.95 in a 7 to 8 frame: sigma 0.45, the band at
  // 6.6 and 8.4 lies outside; a frame of 6 to 9 holds all three.
  struct Case {
    PlotFrame frame;
    std::vector<int> styles;
  };
  const std::vector<Case> cases = {
      {kWidthFrame, {1}},
      {PlotFrame{0.0f, 150.0f, 6.0f, 9.0f}, {1, 4, 4}},
      {PlotFrame{0.0f, 150.0f, 6.6f, 7.6f}, {1, 4}},  // the lower band on the frame's edge
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 40.0f, 7.05f);
    add_fe1(t, 40.0f, 7.95f);
    const PlotPage page = page_of(PlotKind::Excitation, t, c.frame);
    std::vector<int> styles;
    for (const PlotMark& m : page.marks) {
      if (m.kind == Kind::Line && m.colour == 1 && m.clipped) {
        EXPECT_GE(m.y1, c.frame.ylo);
        EXPECT_LE(m.y1, c.frame.yhi);
        styles.push_back(m.style);
      }
    }
    EXPECT_EQ(styles, c.styles) << c.frame.ylo << " " << c.frame.yhi;
  }
}

TEST(PlotPage, NoLineInUseDrawsNoStatisticLines) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f, -1);
  const PlotPage page = page_of(PlotKind::Width, t, kWidthFrame);
  EXPECT_TRUE(frame_lines(page).empty());
  EXPECT_EQ(texts_in(page, 1).substr(texts_in(page, 1).find("all|")), "all|n 0|");
  EXPECT_NE(texts_in(page, 4).find("Fe I|n 0|"), std::string::npos);
}

TEST(PlotPage, TitlesAndAxesOfBothPlots) {
  struct Case {
    PlotKind kind;
    std::string star;
    std::string x_label, title;
  };
  const std::vector<Case> cases = {
      {PlotKind::Width, "HD 123", "\\frEquivalent width (mA)", "\\frA vs. W relation: HD 123"},
      {PlotKind::Width, "", "\\frEquivalent width (mA)", "\\frA vs. W relation: "},
      {PlotKind::Excitation, "SUN", "\\frExcitation potential (eV)", "\\frA vs. chi relation: SUN"},
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 40.0f, 7.4f);
    const PlotPage page = ironsift::plot_page(c.kind, t, PlotFrame{0.0f, 5.0f, 7.0f, 8.0f}, c.star,
                                              ironsift::plot_statistics(c.kind, t));
    EXPECT_EQ(page.x_label, c.x_label);
    EXPECT_EQ(page.title, c.title);
  }
}

TEST(PlotPage, AFrameNearTheFloatLimitsHoldsNoInfinity) {
  // The frame's width (6e38) does not fit in a float: the legend and row
  // places beside the frame are left out rather than put at infinity.
  FeTables t;
  add_fe1(t, -2.9e38f, -2.9e38f);
  add_fe1(t, 2.9e38f, 2.9e38f);
  add_fe1(t, 0.0f, 1.0f);
  const PlotPage page =
      page_of(PlotKind::Width, t, PlotFrame{-3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f});
  for (const PlotMark& m : page.marks) {
    for (float v : {m.x1, m.y1, m.x2, m.y2}) EXPECT_TRUE(std::isfinite(v)) << m.text;
  }
}

// ---- picking ---------------------------------------------------------------

TEST(Picking, EveryPointInsideTheStrictBoxIsPicked) {
  // Abundance 0 and the cursor at 0.02f: the difference is exactly the
  // tolerance (a double tolerance of 0.02 would take it); x exactly 2.0 away
  // is not picked either; just inside both is.
  struct Case {
    float cx, cy;
    std::vector<TableLine> picked;
  };
  const std::vector<Case> cases = {
      {12.0f, 0.0f, {}},
      {8.0f, 0.0f, {}},
      {10.0f, 0.02f, {}},
      {10.0f, -0.02f, {}},
      {11.99f, 0.0f, {{0, 0}}},
      {10.0f, 0.0199f, {{0, 0}}},
      // Not only the nearest: both Fe I lines and the Fe II line in the box,
      // not the Fe I line 2.5 away.
      {50.5f, 7.50f, {{0, 1}, {0, 2}, {1, 0}}},
  };
  FeTables t;
  add_fe1(t, 10.0f, 0.0f);
  add_fe1(t, 50.0f, 7.50f);
  add_fe1(t, 51.5f, 7.51f);
  add_fe1(t, 53.0f, 7.50f);
  add_fe2(t, 49.0f, 7.49f);
  const PlotFrame frame{0.0f, 150.0f, -1.0f, 8.0f};
  for (const Case& c : cases) {
    EXPECT_EQ(ironsift::picked_lines(PlotKind::Width, t, frame, c.cx, c.cy), c.picked)
        << c.cx << " " << c.cy;
  }
}

TEST(Picking, ExcitationPlotPicksWithinTheFramesShareOfTheWidthTolerance) {
  // 2.0 mA of a 150 mA frame is 1/75 of the frame's width: 0.0667 eV on the
  // 0 to 5 eV frame, 0.0267 eV on a 0 to 2 eV one.
  EXPECT_EQ(ironsift::pick_tolerance_x(PlotKind::Width, PlotFrame{50.0f, 300.0f, 7.0f, 8.0f}),
            2.0f);
  EXPECT_NEAR(ironsift::pick_tolerance_x(PlotKind::Excitation, PlotFrame{0.0f, 5.0f, 7.0f, 8.0f}),
              5.0f / 75.0f, 1e-7);
  struct Case {
    float frame_width;
    float cursor_x;
    std::vector<TableLine> picked;  // of the lines at 2.00, 2.06 (Fe I) and 2.10 eV (Fe II)
  };
  const std::vector<Case> cases = {
      {5.0f, 2.03f, {{0, 0}, {0, 1}}},  // 0.03 from both, 0.07 from the third
      {5.0f, 2.0f, {{0, 0}, {0, 1}}},   // 0.06 < 0.0667; 0.10 is not
      {5.0f, 1.93f, {}},                // 0.07 from the nearest
      {2.0f, 2.0f, {{0, 0}}},           // 0.0267 eV: only the line under it
  };
  FeTables t;
  add_fe1(t, 40.0f, 7.40f, 1, 2.00f);
  add_fe1(t, 90.0f, 7.41f, 1, 2.06f);
  add_fe2(t, 20.0f, 7.40f, 2, 2.10f);
  for (const Case& c : cases) {
    EXPECT_EQ(
        ironsift::picked_lines(PlotKind::Excitation, t, PlotFrame{0.0f, c.frame_width, 7.0f, 8.0f},
                               c.cursor_x, 7.405f),
        c.picked)
        << c.frame_width << " " << c.cursor_x;
  }
}

TEST(Picking, WhatEachCharacterDoesToThePickedFlags) {
  struct Case {
    char character;
    std::vector<int>
        flags_after;  // in use Fe I, rejected Fe I, flag 0, in use Fe II, rejected Fe II
    std::size_t changed;
  };
  const std::vector<Case> cases = {
      {'A', {-1, -1, 0, -2, -2}, 2}, {'D', {1, 1, 0, 2, 2}, 2},    {'X', {1, -1, 0, 2, -2}, 0},
      {'a', {1, -1, 0, 2, -2}, 0},   {'\0', {1, -1, 0, 2, -2}, 0},
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 1.0f, 7.0f);
    add_fe1(t, 2.0f, 7.0f, -1);
    add_fe1(t, 3.0f, 7.0f, 0);
    add_fe2(t, 4.0f, 7.0f);
    add_fe2(t, 5.0f, 7.0f, -2);
    const std::vector<TableLine> all = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}};
    EXPECT_EQ(ironsift::change_flags(t, all, c.character).size(), c.changed) << c.character;
    const std::vector<int> flags = {t.fe1.lines[0].use_flag, t.fe1.lines[1].use_flag,
                                    t.fe1.lines[2].use_flag, t.fe2.lines[0].use_flag,
                                    t.fe2.lines[1].use_flag};
    EXPECT_EQ(flags, c.flags_after) << c.character;
    EXPECT_EQ(ironsift::is_naming_key(c.character), c.character == 'X' || c.character == 'a');
  }
}

// ---- the pass loop ---------------------------------------------------------

TEST(AbundancePlot, FirstCallOpensTheDeviceAndShowsThePageOfTheTables) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  add_fe2(t, 60.0f, 7.6f);
  RecordingPlotDevice device;  // no events: the cursor answers NUL
  AbundancePlot plot(PlotKind::Width, "/xw");
  EXPECT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  EXPECT_EQ(device.opened(), (std::vector<std::string>{"/xw"}));
  EXPECT_TRUE(plot.page_set_up());
  ASSERT_EQ(device.pages().size(), 1u);
  EXPECT_EQ(device.last_page(), page_of(PlotKind::Width, t, kWidthFrame));
}

TEST(AbundancePlot, SecondCallKeepsTheDeviceAndStartsTheCursorWhereItWas) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{100.0f, 7.9f, 'X'}, {160.0f, 7.9f, 'X'}});  // inside, then outside
  ASSERT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  plot.show(device, t, "HD123", kWidthFrame);
  EXPECT_EQ(device.opened().size(), 1u);
  EXPECT_EQ(device.last_page(), page_of(PlotKind::Width, t, kWidthFrame));
  // Every request starts from the previous answer, across calls too; the
  // very first from (0, 0) and NUL.
  const auto& starts = device.cursor_starts();
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].x, 0.0f);
  EXPECT_EQ(starts[0].y, 0.0f);
  EXPECT_EQ(starts[0].character, '\0');
  EXPECT_EQ(starts[1].x, 100.0f);
  EXPECT_EQ(starts[2].x, 160.0f);
  EXPECT_EQ(starts[2].character, 'X');
}

TEST(AbundancePlot, RejectsWithABlinksAndRestoresWithD) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  add_fe1(t, 60.0f, 7.6f);
  add_fe2(t, 90.0f, 7.5f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script(
      {{40.5f, 7.41f, 'A'}, {89.0f, 7.49f, 'A'}, {40.5f, 7.41f, 'D'}, {200.0f, 7.5f, 'X'}});
  ASSERT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  EXPECT_EQ(t.fe1.lines[0].use_flag, 1);  // rejected, then taken back
  EXPECT_EQ(t.fe1.lines[1].use_flag, 1);
  EXPECT_EQ(t.fe2.lines[0].use_flag, -2);

  // After the first "A": a momentary page without the picked point (it
  // blinks), then the next pass with it as a larger cross and the mean of
  // the two lines left.
  const std::vector<PlotPage> first = device.pages_after_request(1);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_TRUE(first[0].momentary);
  EXPECT_TRUE(markers_at(first[0], 40.0f, 7.4f).empty());
  EXPECT_EQ(markers_at(first[0], 60.0f, 7.6f).size(), 1u);
  EXPECT_FALSE(first[1].momentary);
  EXPECT_EQ(markers_at(first[1], 40.0f, 7.4f).at(0).marker, 5);
  EXPECT_EQ(std::get<0>(frame_lines(first[1]).at(0)), 7.55f);
  // "D" brings the circle back.
  const std::vector<PlotPage> third = device.pages_after_request(3);
  ASSERT_EQ(third.size(), 2u);
  EXPECT_EQ(markers_at(third[1], 40.0f, 7.4f).at(0).marker, 4);
  // The page left: the tables as they are.
  EXPECT_EQ(device.last_page(), page_of(PlotKind::Width, t, kWidthFrame));
  EXPECT_NE(texts_in(device.last_page(), 3).find("Fe II|n 0|"), std::string::npos);
}

TEST(AbundancePlot, LeavingShowsTheFlagsAsTheyAreLeft) {
  FeTables t;
  add_fe1(t, 149.0f, 7.5f);
  add_fe1(t, 20.0f, 7.2f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{150.5f, 7.5f, 'A'}});  // outside, near the first point
  ASSERT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  ASSERT_EQ(device.pages().size(), 2u);
  EXPECT_EQ(device.last_page(), page_of(PlotKind::Width, t, kWidthFrame));
  EXPECT_EQ(markers_at(device.last_page(), 149.0f, 7.5f).at(0).marker, 5);
}

TEST(AbundancePlot, LeavingRules) {
  struct Case {
    const char* what;
    CursorEvent event;
    PlotExit exit;
    int flag_after;        // of the in-use point near (149, 7.5)
    std::size_t requests;  // cursor requests made
  };
  const std::vector<Case> cases = {
      {"A outside near a point: rejects it and returns",
       {150.5f, 7.5f, 'A'},
       PlotExit::Returned,
       -1,
       1},
      {"other key outside: returns, nothing changes",
       {150.5f, 7.5f, 'q'},
       PlotExit::Returned,
       1,
       1},
      {"NUL inside: returns", {149.0f, 7.5f, '\0'}, PlotExit::Returned, 1, 1},
      {"D outside: stop requested at once", {150.5f, 7.5f, 'D'}, PlotExit::StopRequested, 1, 1},
      {"other key inside: loop goes on", {149.0f, 7.5f, 'x'}, PlotExit::Returned, 1, 2},
      {"on the right edge: inside", {150.0f, 7.5f, 'A'}, PlotExit::Returned, -1, 2},
      {"on the top edge: inside", {149.0f, 8.0f, 'X'}, PlotExit::Returned, 1, 2},
      {"on both lower limits: inside", {0.0f, 7.0f, 'X'}, PlotExit::Returned, 1, 2},
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 149.0f, 7.5f);
    RecordingPlotDevice device;
    AbundancePlot plot(PlotKind::Width, "/xw");
    device.script({c.event});
    EXPECT_EQ(plot.show(device, t, "S", kWidthFrame), c.exit) << c.what;
    EXPECT_EQ(t.fe1.lines[0].use_flag, c.flag_after) << c.what;
    EXPECT_EQ(device.cursor_starts().size(), c.requests) << c.what;
  }
}

TEST(AbundancePlot, DOutsideFrameDoesNotPick) {
  FeTables t;
  add_fe1(t, 149.0f, 7.5f, -1);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{150.5f, 7.5f, 'D'}});
  ASSERT_EQ(plot.show(device, t, "S", kWidthFrame), PlotExit::StopRequested);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  EXPECT_EQ(device.pages().size(), 1u);  // nothing shown after the event
}

TEST(AbundancePlot, WrongButtonOnAPointOnlyBlinks) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f, -1);  // rejected: "A" leaves it
  add_fe2(t, 80.0f, 7.6f);      // in use: "D" leaves it
  add_fe1(t, 60.0f, 7.5f, 0);   // flag 0: never changed, drawn rejected
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  const std::vector<CursorEvent> events = {
      {40.0f, 7.4f, 'A'}, {80.0f, 7.6f, 'D'}, {60.0f, 7.5f, 'A'}, {60.0f, 7.5f, 'D'}};
  device.script(events);
  const PlotPage before = page_of(PlotKind::Width, t, kWidthFrame);
  plot.show(device, t, "HD123", kWidthFrame);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  EXPECT_EQ(t.fe2.lines[0].use_flag, 2);
  EXPECT_EQ(t.fe1.lines[1].use_flag, 0);
  // Each event: the point under it left out for a moment, then the same page
  // as before.
  for (std::size_t n = 1; n <= events.size(); ++n) {
    const std::vector<PlotPage> pages = device.pages_after_request(n);
    ASSERT_EQ(pages.size(), 2u) << n;
    EXPECT_TRUE(markers_at(pages[0], events[n - 1].x, events[n - 1].y).empty()) << n;
    EXPECT_EQ(pages[0].marks.size() + 1, before.marks.size()) << n;
    EXPECT_EQ(pages[1], before) << n;
  }
}

TEST(AbundancePlot, ANamingKeyNamesEveryLineInTheBoxAndChangesNothing) {
  struct Case {
    CursorEvent event;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {{40.0f, 7.40f, 'i'}, {"Fe I 101 1"}},
      {{50.5f, 7.50f, ' '}, {"Fe I 102 -1", "Fe II 201 2"}},  // two lines, one rejected
      {{50.5f, 7.50f, 'X'}, {"Fe I 102 -1", "Fe II 201 2"}},  // the right button
      {{50.5f, 7.50f, 'A'}, {}},                              // "A" rejects, names nothing
      {{151.0f, 7.50f, 'i'}, {}},                             // outside the frame: leaves
      {{100.0f, 7.50f, 'i'}, {}},                             // nothing in the box
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 40.0f, 7.40f);
    add_fe1(t, 50.0f, 7.50f, -1);
    add_fe2(t, 51.5f, 7.51f);
    RecordingPlotDevice device;
    AbundancePlot plot(PlotKind::Width, "/xw");
    std::vector<std::string> named;
    ironsift::PlotReports reports;
    reports.line_named = [&named](const ironsift::FeLine& line, const ironsift::FeSpecies& s) {
      named.push_back(std::string(s.name) + " " + std::to_string(line.line_number) + " " +
                      std::to_string(line.use_flag));
    };
    plot.set_reports(reports);
    device.script({c.event});
    plot.show(device, t, "S", kWidthFrame);
    EXPECT_EQ(named, c.named) << c.event.character << " " << c.event.x;
    if (c.event.character != 'A') {
      EXPECT_EQ(t.fe1.lines[1].use_flag, -1);
      EXPECT_EQ(t.fe2.lines[0].use_flag, 2);
    }
  }
}

TEST(AbundancePlot, ADeviceThatDoesNotOpenIsAskedNothingMore) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice device;
  device.set_opens(false);
  AbundancePlot plot(PlotKind::Width, "/xw");
  bool opened = false;
  ironsift::PlotReports reports;
  reports.device_opened = [&opened] { opened = true; };
  plot.set_reports(reports);
  device.script({{40.0f, 7.4f, 'A'}});
  EXPECT_EQ(plot.show(device, t, "S", kWidthFrame), PlotExit::DeviceNotOpened);
  EXPECT_TRUE(device.pages().empty());
  EXPECT_TRUE(device.cursor_starts().empty());
  EXPECT_FALSE(opened);
  EXPECT_EQ(t.fe1.lines[0].use_flag, 1);
}

TEST(AbundancePlot, ReportsTheOpenOnceAndEveryChangedLine) {
  FeTables t;
  add_fe1(t, 50.0f, 7.50f);
  add_fe2(t, 51.0f, 7.51f);
  add_fe1(t, 52.0f, 7.49f, -1);  // already rejected: "A" does not change it
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  int opened = 0;
  std::vector<std::string> changes;
  std::vector<int> statistics;  // the Fe I count of each report
  plot.set_reports(
      {[&opened] { ++opened; },
       [&changes](const ironsift::FeLine& line, const ironsift::FeSpecies& s) {
         changes.push_back(std::string(s.name) + " " + std::to_string(line.line_number) + " " +
                           std::to_string(line.use_flag));
       },
       [&statistics](const ironsift::PlotStatistics& p) { statistics.push_back(p.species[0].n); },
       {}});
  // "A" takes two lines; "X" on them changes nothing; "D" gives all three back.
  device.script({{51.0f, 7.50f, 'A'}, {51.0f, 7.50f, 'X'}, {51.0f, 7.50f, 'D'}});
  plot.show(device, t, "S", kWidthFrame);
  device.script({{51.0f, 7.50f, 'A'}});
  plot.show(device, t, "S", kWidthFrame);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(changes, (std::vector<std::string>{"Fe I 101 -1", "Fe II 201 -2", "Fe I 101 1",
                                               "Fe I 102 1", "Fe II 201 2", "Fe I 101 -1",
                                               "Fe I 102 -1", "Fe II 201 -2"}));
  // The statistics when the plot opened and after each change ("X" changed
  // nothing; the last "A" changed lines as the plot was left, NUL).
  EXPECT_EQ(statistics, (std::vector<int>{1, 0, 2, 0}));
}

TEST(AbundancePlot, EachPlotKeepsItsOwnState) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice device;
  AbundancePlot width(PlotKind::Width, "/xw");
  AbundancePlot excitation(PlotKind::Excitation, "/xw");
  device.script({{100.0f, 7.9f, '\0'}});
  width.show(device, t, "S", kWidthFrame);
  excitation.show(device, t, "S", PlotFrame{0.0f, 5.0f, 7.0f, 8.0f});
  EXPECT_EQ(device.opened().size(), 2u);
  EXPECT_EQ(excitation.cursor().x, 0.0f);
  EXPECT_EQ(width.cursor().x, 100.0f);
}

TEST(CursorTrace, SaysWhenARequestStartsAndWhatItGotAndPassesAllOn) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice inner;
  ironsift::CursorTraceDevice traced(inner);
  inner.script({{40.25f, 7.40625f, 'A'}});
  AbundancePlot plot(PlotKind::Width, "/xw");
  testing::internal::CaptureStderr();
  plot.show(traced, t, "HD123", kWidthFrame);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "cursor-request\ncursor 40.25 7.40625 65\ncursor-request\ncursor 40.25 7.40625 0\n");
  EXPECT_EQ(inner.opened(), (std::vector<std::string>{"/xw"}));
  EXPECT_EQ(inner.last_page(), page_of(PlotKind::Width, t, kWidthFrame));
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
}

}  // namespace
