// The abundance plots' pass loop, driven through a recording device with
// scripted cursor events.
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
using ironsift_test::CursorEvent;
using ironsift_test::RecordingPlotDevice;
using Calls = std::vector<std::string>;
using ironsift_test::add_fe1;
using ironsift_test::add_fe2;

std::size_t count_of(const Calls& calls, const std::string& call) {
  return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

const PlotFrame kWidthFrame{0.0f, 150.0f, 7.0f, 8.0f};

// ---- what is drawn ---------------------------------------------------------

using ironsift_test::Drawn;
using Kind = Drawn::Kind;

// The horizontal line at y across the frame (0 to 150) in this colour and
// style, or none.
bool has_line(const std::vector<Drawn>& page, float y, int colour, int style) {
  return std::any_of(page.begin(), page.end(), [&](const Drawn& d) {
    return d.kind == Kind::Line && d.x1 == 0.0f && d.x2 == 150.0f && d.y1 == y && d.y2 == y &&
           d.colour == colour && d.style == style;
  });
}

std::vector<Drawn> markers_at(const std::vector<Drawn>& page, float x, float y) {
  std::vector<Drawn> found;
  for (const Drawn& d : page) {
    if (d.kind == Kind::Marker && d.x1 == x && d.y1 == y) found.push_back(d);
  }
  return found;
}

std::vector<Drawn> of_kind(const std::vector<Drawn>& page, Kind kind) {
  std::vector<Drawn> found;
  for (const Drawn& d : page) {
    if (d.kind == kind) found.push_back(d);
  }
  return found;
}

// The texts in one colour joined with "|", in drawing order.
std::string texts_in(const std::vector<Drawn>& page, int colour) {
  std::string joined;
  for (const Drawn& d : page) {
    if (d.kind == Kind::Text && d.colour == colour) joined += d.text + "|";
  }
  return joined;
}

// ---- the pass loop ---------------------------------------------------------

TEST(AbundancePlot, FirstCallSetsUpThenDrawsLinesPointsStatisticsAndLegend) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  add_fe1(t, 80.0f, 7.8f);
  add_fe2(t, 60.0f, 7.6f);
  RecordingPlotDevice device;  // no events: the cursor answers NUL
  AbundancePlot plot(PlotKind::Width, "/xw");
  EXPECT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  const Calls& calls = device.calls();
  // Set-up: the device, the page over the frame, white background and black
  // foreground, the box and the labels, each once.
  EXPECT_EQ(calls.front(), "beg 0 /xw 1 1");
  for (const std::string& call :
       {std::string("env 0 150 7 8 0 -2"), std::string("scr 0 1 1 1"),
        std::string("scr 1 0 0 0"), std::string("box ABCTSN 0 0 ABCTSN 0 0"),
        std::string("lab [\\frEquivalent width (mA)] [\\frFe Anundance] [\\frA vs. W relation: HD123]")}) {
    EXPECT_EQ(count_of(calls, call), 1u) << call;
  }
  EXPECT_EQ(calls.back(), "curs");
  EXPECT_TRUE(plot.page_set_up());

  const std::vector<Drawn> page = device.visible();
  // The mean of 7.4, 7.8, 7.6 (full) and mean +- 2 sigma (dotted), black.
  float mean = 0.0f, sigma = 0.0f;
  ASSERT_TRUE(ironsift::mean_and_sigma(t, mean, sigma));
  EXPECT_TRUE(has_line(page, mean, 1, 1));
  EXPECT_TRUE(has_line(page, mean + 2.0f * sigma, 1, 4));
  EXPECT_TRUE(has_line(page, mean - 2.0f * sigma, 1, 4));
  // Points at (width, abundance): Fe I blue circles, Fe II a green square.
  for (auto [x, y, marker, colour] : {std::tuple{40.0f, 7.4f, 4, 4}, std::tuple{80.0f, 7.8f, 4, 4},
                                      std::tuple{60.0f, 7.6f, 6, 3}}) {
    const std::vector<Drawn> at = markers_at(page, x, y);
    ASSERT_EQ(at.size(), 1u) << x;
    EXPECT_EQ(at[0].marker, marker);
    EXPECT_EQ(at[0].colour, colour);
    EXPECT_EQ(at[0].height, 1.0f);
    EXPECT_TRUE(at[0].clipped);
  }
  // The Fe I trend through (40, 7.4) and (80, 7.8): slope 0.01 per mA, red
  // dashed across the frame as far as it stays inside (7.0 at 0, 8.0 at 100).
  const auto trend = std::find_if(page.begin(), page.end(), [](const Drawn& d) {
    return d.kind == Kind::Line && d.colour == 2 && d.clipped;
  });
  ASSERT_NE(trend, page.end());
  EXPECT_EQ(trend->style, 2);
  EXPECT_NEAR(trend->x1, 0.0f, 1e-3);
  EXPECT_NEAR(trend->y1, 7.0f, 1e-5);
  EXPECT_NEAR(trend->x2, 100.0f, 1e-3);
  EXPECT_NEAR(trend->y2, 8.0f, 1e-5);
  // One Fe II line: no trend line for it.
  EXPECT_EQ(std::count_if(page.begin(), page.end(),
                          [](const Drawn& d) { return d.kind == Kind::Line && d.colour == 6 && d.clipped; }),
            0);
  // The statistics rows: Fe I in blue, Fe II in green, the pooled row black.
  EXPECT_EQ(texts_in(page, 4).substr(texts_in(page, 4).find("Fe I|n 2|")),
            "Fe I|n 2|mean 7.600|\\gs 0.200|slope 0.0100 \\(2233) none per mA|");
  EXPECT_NE(texts_in(page, 3).find("Fe II|n 1|mean 7.600|\\gs 0.000|slope none|"),
            std::string::npos);
  EXPECT_NE(texts_in(page, 1).find("all|n 3|mean 7.600|\\gs 0.163|"), std::string::npos);
  // The legend beside the frame (not clipped): the four markers, the two
  // trend lines and the mean and band lines, each named.
  std::vector<std::string> legend;
  for (const Drawn& d : page) {
    if (!d.clipped && d.kind == Kind::Text) legend.push_back(d.text);
  }
  EXPECT_EQ(legend, (std::vector<std::string>{"Fe I", "Fe II", "rejected Fe I", "rejected Fe II",
                                              "Fe I trend", "Fe II trend", "mean",
                                              "mean \\(2233) 2\\gs"}));
  std::vector<std::tuple<int, int, float>> legend_markers;  // marker, colour, height
  std::vector<std::pair<int, int>> legend_lines;           // colour, style
  for (const Drawn& d : page) {
    if (d.clipped) continue;
    if (d.kind == Kind::Marker) legend_markers.emplace_back(d.marker, d.colour, d.height);
    if (d.kind == Kind::Line) legend_lines.emplace_back(d.colour, d.style);
    EXPECT_GT(d.x1, 150.0f) << "the legend lies right of the frame";
  }
  EXPECT_EQ(legend_markers, (std::vector<std::tuple<int, int, float>>{
                                {4, 4, 1.0f}, {6, 3, 1.0f}, {5, 4, 2.5f}, {2, 3, 3.3f}}));
  EXPECT_EQ(legend_lines, (std::vector<std::pair<int, int>>{{2, 2}, {6, 3}, {1, 1}, {1, 4}}));
  // The frame is set back from the page's edges for rows and legend.
  EXPECT_EQ(count_of(calls, "svp 0.09 0.77 0.27 0.9"), 1u);
}

TEST(AbundancePlot, SecondCallSkipsSetUpAndStartsTheCursorWhereItWas) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{100.0f, 7.9f, 'X'}, {160.0f, 7.9f, 'X'}});  // inside, then outside
  ASSERT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  device.clear();
  plot.show(device, t, "HD123", kWidthFrame);
  for (const std::string& call : device.calls()) {
    for (const char* setup : {"beg ", "env ", "scr ", "box ", "lab ", "svp "}) {
      EXPECT_NE(call.rfind(setup, 0), 0u) << call;
    }
  }
  // The pass draws lines, point and statistics again over the same page.
  const std::vector<Drawn> page = device.visible();
  EXPECT_TRUE(has_line(page, 7.4f, 1, 1));
  EXPECT_EQ(markers_at(page, 40.0f, 7.4f).size(), 1u);
  EXPECT_NE(texts_in(page, 4).find("n 1|"), std::string::npos);
  EXPECT_EQ(device.calls().back(), "curs");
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

TEST(AbundancePlot, RejectsWithAErasesAndRedrawsThenRestoresWithD) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  add_fe1(t, 60.0f, 7.6f);
  add_fe2(t, 90.0f, 7.5f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{40.5f, 7.41f, 'A'}, {89.0f, 7.49f, 'A'}, {40.5f, 7.41f, 'D'},
                 {200.0f, 7.5f, 'X'}});
  ASSERT_EQ(plot.show(device, t, "HD123", kWidthFrame), PlotExit::Returned);
  EXPECT_EQ(t.fe1.lines[0].use_flag, 1);  // rejected, then taken back
  EXPECT_EQ(t.fe1.lines[1].use_flag, 1);
  EXPECT_EQ(t.fe2.lines[0].use_flag, -2);

  // What was drawn after each cursor request (1 to 4) and before the next.
  const std::vector<Drawn>& drawn = device.drawn();
  const auto after = [&](std::size_t request) {
    std::vector<Drawn> part;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      if (device.requests_before(i) == request) part.push_back(drawn[i]);
    }
    return part;
  };
  const auto erased = [](const std::vector<Drawn>& part, const Drawn& what) {
    return std::any_of(part.begin(), part.end(),
                       [&](const Drawn& d) { return d.colour == 0 && d.same_shape(what); });
  };
  const auto marker = [](float x, float y, int number) {
    Drawn d;
    d.x1 = x;
    d.y1 = y;
    d.marker = number;
    return d;
  };
  const auto mean_line = [](float y, int style) {
    Drawn d;
    d.kind = Kind::Line;
    d.x1 = 0.0f;
    d.x2 = 150.0f;
    d.y1 = d.y2 = y;
    d.style = style;
    return d;
  };
  // After the first "A": the point erased with the marker it was drawn with,
  // and the three lines of that pass; the next pass draws it rejected (a
  // larger cross) and the mean over the two left.
  const std::vector<Drawn> first = after(1);
  EXPECT_TRUE(erased(first, marker(40.0f, 7.4f, 4)));
  EXPECT_TRUE(erased(first, mean_line(7.5f, 1)));
  EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const Drawn& d) {
    return d.colour == 0 && d.kind == Kind::Line && d.style == 4 &&
           std::fabs(d.y1 - 7.6633f) < 1e-4f;
  }));
  const std::vector<Drawn> rejected = markers_at(first, 40.0f, 7.4f);
  ASSERT_EQ(rejected.size(), 2u);  // the erase, then the redraw
  EXPECT_EQ(rejected[1].marker, 5);
  EXPECT_EQ(rejected[1].colour, 4);
  EXPECT_EQ(rejected[1].height, 2.5f);
  EXPECT_TRUE(has_line(first, 7.55f, 1, 1));
  // The Fe II point is erased with its own marker and redrawn as a plus.
  const std::vector<Drawn> second = after(2);
  EXPECT_TRUE(erased(second, marker(90.0f, 7.5f, 6)));
  ASSERT_EQ(markers_at(second, 90.0f, 7.5f).size(), 2u);
  EXPECT_EQ(markers_at(second, 90.0f, 7.5f)[1].marker, 2);
  EXPECT_EQ(markers_at(second, 90.0f, 7.5f)[1].height, 3.3f);
  // "D" erases the rejected marker and the next pass draws it in use again.
  const std::vector<Drawn> third = after(3);
  EXPECT_TRUE(erased(third, marker(40.0f, 7.4f, 5)));
  EXPECT_EQ(markers_at(third, 40.0f, 7.4f).back().marker, 4);
  EXPECT_EQ(markers_at(third, 40.0f, 7.4f).back().height, 1.0f);
  // The page at the end: the Fe I line in use, the Fe II line rejected.
  const std::vector<Drawn> page = device.visible();
  EXPECT_EQ(markers_at(page, 40.0f, 7.4f).at(0).marker, 4);
  EXPECT_EQ(markers_at(page, 90.0f, 7.5f).at(0).marker, 2);
  EXPECT_NE(texts_in(page, 3).find("Fe II|n 0|"), std::string::npos);
}

TEST(AbundancePlot, PicksEveryPointInTheBoxNotOnlyTheNearest) {
  FeTables t;
  add_fe1(t, 50.0f, 7.50f);
  add_fe1(t, 51.5f, 7.51f);
  add_fe2(t, 49.0f, 7.49f);
  add_fe1(t, 53.0f, 7.50f);  // 2.5 away in x: outside the box
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{50.5f, 7.50f, 'A'}});
  plot.show(device, t, "S", kWidthFrame);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  EXPECT_EQ(t.fe1.lines[1].use_flag, -1);
  EXPECT_EQ(t.fe2.lines[0].use_flag, -2);
  EXPECT_EQ(t.fe1.lines[2].use_flag, 1);
}

TEST(AbundancePlot, PickTolerancesAreStrictIn32BitReals) {
  // Abundance 0 and the cursor at 0.02f: the difference is exactly the
  // tolerance (a double tolerance of 0.02 would take it). x exactly 2.0 away
  // is not picked either; just inside both is.
  const PlotFrame frame{0.0f, 150.0f, -1.0f, 1.0f};
  struct Case {
    float cx, cy;
    bool picked;
  };
  const std::vector<Case> cases = {
      {12.0f, 0.0f, false}, {8.0f, 0.0f, false}, {10.0f, 0.02f, false},
      {10.0f, -0.02f, false}, {11.99f, 0.0f, true}, {10.0f, 0.0199f, true},
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 10.0f, 0.0f);
    RecordingPlotDevice device;
    AbundancePlot plot(PlotKind::Width, "/xw");
    device.script({{c.cx, c.cy, 'A'}});
    plot.show(device, t, "S", frame);
    EXPECT_EQ(t.fe1.lines[0].use_flag, c.picked ? -1 : 1) << c.cx << " " << c.cy;
  }
}

TEST(AbundancePlot, FrameEdgeCountsAsInside) {
  FeTables t;
  add_fe1(t, 149.5f, 7.99f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  // On the right edge, on the top edge, on both lower limits: the loop goes
  // on after each; the last event (NUL from the empty script) ends it.
  device.script({{150.0f, 7.99f, 'A'}, {20.0f, 8.0f, 'X'}, {0.0f, 7.0f, 'X'}});
  plot.show(device, t, "S", kWidthFrame);
  EXPECT_EQ(count_of(device.calls(), "curs"), 4u);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
}

TEST(AbundancePlot, LeavingRules) {
  struct Case {
    const char* what;
    CursorEvent event;
    PlotExit exit;
    int flag_after;     // of the in-use point near (149, 7.5)
    std::size_t curs;   // cursor requests made
  };
  const std::vector<Case> cases = {
      {"A outside near a point: rejects it and returns", {150.5f, 7.5f, 'A'},
       PlotExit::Returned, -1, 1},
      {"other key outside: returns, nothing changes", {150.5f, 7.5f, 'q'},
       PlotExit::Returned, 1, 1},
      {"NUL inside: returns", {149.0f, 7.5f, '\0'}, PlotExit::Returned, 1, 1},
      {"D outside: stop requested at once", {150.5f, 7.5f, 'D'}, PlotExit::StopRequested, 1, 1},
      {"other key inside: loop goes on", {149.0f, 7.5f, 'x'}, PlotExit::Returned, 1, 2},
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 149.0f, 7.5f);
    RecordingPlotDevice device;
    AbundancePlot plot(PlotKind::Width, "/xw");
    device.script({c.event});
    EXPECT_EQ(plot.show(device, t, "S", kWidthFrame), c.exit) << c.what;
    EXPECT_EQ(t.fe1.lines[0].use_flag, c.flag_after) << c.what;
    EXPECT_EQ(count_of(device.calls(), "curs"), c.curs) << c.what;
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
  EXPECT_EQ(device.calls().back(), "curs");  // nothing erased after the event
}

TEST(AbundancePlot, WrongButtonOnAPointOnlyBlinks) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f, -1);  // rejected: "A" leaves it
  add_fe2(t, 80.0f, 7.6f);      // in use: "D" leaves it
  add_fe1(t, 60.0f, 7.5f, 0);   // flag 0: never changed, drawn rejected
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{40.0f, 7.4f, 'A'}, {80.0f, 7.6f, 'D'}, {60.0f, 7.5f, 'A'},
                 {60.0f, 7.5f, 'D'}});
  plot.show(device, t, "S", kWidthFrame);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  EXPECT_EQ(t.fe2.lines[0].use_flag, 2);
  EXPECT_EQ(t.fe1.lines[1].use_flag, 0);
  // Five passes draw each point; each was erased (blinked) at its events,
  // the last point also at the final NUL, which picks where the cursor is.
  EXPECT_EQ(count_of(device.calls(), "pt1 40 7.4 5"), 5u + 1u);
  EXPECT_EQ(count_of(device.calls(), "pt1 80 7.6 6"), 5u + 1u);
  EXPECT_EQ(count_of(device.calls(), "pt1 60 7.5 5"), 5u + 3u);
  // Only the Fe II line is in use: the mean is its abundance.
  EXPECT_GE(count_of(device.calls(), "line 0 150 7.6 7.6"), 3u);
}

TEST(AbundancePlot, NoLineInUseDrawsNoStatisticLines) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{40.0f, 7.4f, 'A'}, {40.0f, 7.4f, 'X'}});
  plot.show(device, t, "S", kWidthFrame);
  ASSERT_EQ(t.fe1.lines[0].use_flag, -1);
  // No line inside the frame: the first pass's three were erased, none drawn
  // since; the rows say n 0 without a mean.
  const std::vector<Drawn> page = device.visible();
  for (const Drawn& d : of_kind(page, Kind::Line)) EXPECT_FALSE(d.clipped) << d.y1;
  EXPECT_EQ(texts_in(page, 1).substr(texts_in(page, 1).find("all|")), "all|n 0|");
  EXPECT_NE(texts_in(page, 4).find("Fe I|n 0|"), std::string::npos);
  // Drawn rejected in the pass after the "A" (the final NUL at the same place
  // erases it again, as every event does).
  EXPECT_EQ(markers_at(device.drawn(), 40.0f, 7.4f).back().marker, 5);
  for (float v : device.numbers()) EXPECT_TRUE(std::isfinite(v));
}

TEST(AbundancePlot, AFrameNearTheFloatLimitsHandsNoInfinityToTheLibrary) {
  // The frame's width (6e38) does not fit in a float: the legend and row
  // places beside the frame are left out rather than drawn at infinity.
  FeTables t;
  add_fe1(t, -2.9e38f, -2.9e38f);
  add_fe1(t, 2.9e38f, 2.9e38f);
  add_fe1(t, 0.0f, 1.0f);
  RecordingPlotDevice device;
  AbundancePlot plot(PlotKind::Width, "/xw");
  device.script({{0.0f, 1.0f, 'A'}});
  plot.show(device, t, "S", PlotFrame{-3.0e38f, 3.0e38f, -3.0e38f, 3.0e38f});
  for (float v : device.numbers()) EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_EQ(t.fe1.lines[2].use_flag, -1);
}

TEST(AbundancePlot, TitlesAndAxesOfBothPlots) {
  struct Case {
    PlotKind kind;
    std::string star;
    std::string label;
  };
  const std::vector<Case> cases = {
      {PlotKind::Width, "HD 123",
       "lab [\\frEquivalent width (mA)] [\\frFe Anundance] [\\frA vs. W relation: HD 123]"},
      {PlotKind::Width, "", "lab [\\frEquivalent width (mA)] [\\frFe Anundance] [\\frA vs. W relation: ]"},
      {PlotKind::Excitation, "SUN",
       "lab [\\frExcitation potential (eV)] [\\frFe Anundance] [\\frA vs. chi relation: SUN]"},
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 40.0f, 7.4f);
    RecordingPlotDevice device;
    AbundancePlot plot(c.kind, "/png");
    plot.show(device, t, c.star, PlotFrame{0.0f, 5.0f, 7.0f, 8.0f});
    EXPECT_EQ(count_of(device.calls(), c.label), 1u) << c.label;
    EXPECT_EQ(device.calls().front(), "beg 0 /png 1 1");
  }
}

TEST(AbundancePlot, ExcitationPlotPicksWithinTheFramesShareOfTheWidthTolerance) {
  // 2.0 mA of a 150 mA frame is 1/75 of the frame's width: 0.0667 eV on the
  // 0 to 5 eV frame, 0.0267 eV on a 0 to 2 eV one. Both tests stay strict.
  EXPECT_EQ(ironsift::pick_tolerance_x(PlotKind::Width, PlotFrame{50.0f, 300.0f, 7.0f, 8.0f}),
            2.0f);
  EXPECT_NEAR(ironsift::pick_tolerance_x(PlotKind::Excitation, PlotFrame{0.0f, 5.0f, 7.0f, 8.0f}),
              5.0f / 75.0f, 1e-7);
  struct Case {
    float frame_width;
    float cursor_x;
    std::vector<int> flags;  // of the lines at 2.00, 2.06 and 2.10 eV
  };
  const std::vector<Case> cases = {
      {5.0f, 2.03f, {-1, -1, 1}},  // 0.03 from both, 0.07 from the third
      {5.0f, 2.0f, {-1, -1, 1}},   // 0.06 < 0.0667; 0.10 is not
      {5.0f, 1.93f, {1, 1, 1}},    // 0.07 from the nearest
      {2.0f, 2.0f, {-1, 1, 1}},    // 0.0267 eV: only the line under it
  };
  for (const Case& c : cases) {
    FeTables t;
    add_fe1(t, 40.0f, 7.40f, 1, 2.00f);
    add_fe1(t, 90.0f, 7.41f, 1, 2.06f);
    add_fe2(t, 20.0f, 7.40f, 2, 2.10f);
    RecordingPlotDevice device;
    AbundancePlot plot(PlotKind::Excitation, "/xw");
    device.script({{c.cursor_x, 7.405f, 'A'}});
    plot.show(device, t, "S", PlotFrame{0.0f, c.frame_width, 7.0f, 8.0f});
    const std::vector<int> flags = {t.fe1.lines[0].use_flag, t.fe1.lines[1].use_flag,
                                    t.fe2.lines[0].use_flag == 2 ? 1 : -1};
    EXPECT_EQ(flags, c.flags) << c.frame_width << " " << c.cursor_x;
    // Drawn at (excitation, abundance).
    EXPECT_FALSE(markers_at(device.drawn(), 2.06f, 7.41f).empty());
  }
}

TEST(AbundancePlot, ADeviceThatDoesNotOpenGetsNoFurtherCall) {
  FeTables t;
  add_fe1(t, 40.0f, 7.4f);
  RecordingPlotDevice device;
  device.set_begin_status(0);
  AbundancePlot plot(PlotKind::Width, "/xw");
  bool opened = false;
  plot.set_reports({[&opened] { opened = true; }, {}, {}});
  device.script({{40.0f, 7.4f, 'A'}});
  EXPECT_EQ(plot.show(device, t, "S", kWidthFrame), PlotExit::DeviceNotOpened);
  EXPECT_EQ(device.calls(), (Calls{"beg 0 /xw 1 1"}));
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
  plot.set_reports({[&opened] { ++opened; },
                    [&changes](const ironsift::FeLine& line, const ironsift::FeSpecies& s) {
                      changes.push_back(std::string(s.name) + " " +
                                        std::to_string(line.line_number) + " " +
                                        std::to_string(line.use_flag));
                    },
                    [&statistics](const ironsift::PlotStatistics& p) {
                      statistics.push_back(p.species[0].n);
                    }});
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
  device.clear();
  excitation.show(device, t, "S", PlotFrame{0.0f, 5.0f, 7.0f, 8.0f});
  EXPECT_EQ(device.calls().front(), "beg 0 /xw 1 1");
  EXPECT_EQ(excitation.cursor().x, 0.0f);
  EXPECT_EQ(width.cursor().x, 100.0f);
}

}  // namespace
