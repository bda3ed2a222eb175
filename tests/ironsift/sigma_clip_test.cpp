// Clipping without a window: each species against its own centre and robust
// scale, round after round.
#include "sigma_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fe_lines.h"

namespace {

using ironsift::FeTables;
using ironsift_test::add_fe1;
using ironsift_test::add_fe2;

struct Line {
  float abundance;
  float excitation = 2.0f;
};

TEST(SigmaClip, EachSpeciesAgainstItsOwnCentreAndScale) {
  struct Case {
    const char* what;
    double k;
    std::vector<Line> fe1;
    std::vector<Line> fe2;
    std::vector<int> flags_after;     // Fe I then Fe II
    std::vector<std::string> events;  // in the order reported
  };
  const std::vector<Line> core = {{7.40f}, {7.45f}, {7.50f}, {7.55f}, {7.60f}};
  std::vector<Line> two_rounds = core;
  two_rounds.push_back({7.80f});
  two_rounds.push_back({9.00f});
  // A trend of 0.2 dex per eV over 0 to 5 eV with +-0.01 of scatter and an
  // outlier of 0.3 dex against it at each end: a flat centre would trim the
  // ends of the trend, the fitted one takes the two outliers only.
  std::vector<Line> trend;
  for (int i = 0; i <= 10; ++i) {
    trend.push_back({7.0f + 0.1f * static_cast<float>(i) + (i % 2 ? 0.01f : -0.01f),
                     0.5f * static_cast<float>(i)});
  }
  trend.push_back({7.0f + 0.3f, 0.0f});
  trend.push_back({8.0f - 0.3f, 5.0f});
  std::vector<int> trend_flags(11, 1);
  trend_flags.push_back(-1);
  trend_flags.push_back(-1);
  const std::vector<Case> cases = {
      // Round 1: median 7.55, scale (biweight) 0.1413: 9.0 lies 10.26 scales
      // off, 7.8 1.77. Round 2, without 9.0: median 7.525, the same scale:
      // 7.8 lies 1.95 off. Round 3 takes nothing (7.4 lies 0.71 off).
      {"rounds until nothing changes",
       1.85,
       two_rounds,
       {},
       {1, 1, 1, 1, 1, -1, -1},
       {"not clipped Fe II 0", "Fe I 107 round 1 10.2", "Fe I 106 round 2 1.9"}},
      {"an Fe II offset is not clipped against Fe I",
       3.0,
       core,
       {{7.90f}, {7.95f}, {8.00f}, {8.05f}, {8.10f}},
       {1, 1, 1, 1, 1, 2, 2, 2, 2, 2},
       {}},
      {"a species with 4 lines in use is left alone",
       3.0,
       core,
       {{7.6f}, {7.6f}, {7.7f}, {9.9f}},
       {1, 1, 1, 1, 1, 2, 2, 2, 2},
       {"not clipped Fe II 4"}},
      // Fe I all equal: scale 0, nothing to reject. Fe II: more than half
      // equal leaves a median deviation of 0; 1.2533 times the mean absolute
      // deviation (1/6) serves: 8.6 lies 4.79 scales off.
      {"scale 0 in one species",
       3.0,
       {{7.5f}, {7.5f}, {7.5f}, {7.5f}, {7.5f}},
       {{7.6f}, {7.6f}, {7.6f}, {7.6f}, {7.6f}, {8.6f}},
       {1, 1, 1, 1, 1, 2, 2, 2, 2, 2, -2},
       {"Fe II 206 round 1 4.79"}},
      {"a trend with an outlier at each end",
       3.0,
       trend,
       {},
       trend_flags,
       {"not clipped Fe II 0", "Fe I 112 round 1", "Fe I 113 round 1"}},
      {"Fe II only",
       3.0,
       {},
       two_rounds,
       {2, 2, 2, 2, 2, 2, -2},
       {"not clipped Fe I 0", "Fe II 207 round 1 10.2"}},
      // Every line but the median one lies beyond a tiny K: the round leaves
      // one line, and clipping stops there.
      {"a K that leaves too few lines",
       1e-6,
       core,
       {},
       {-1, -1, 1, -1, -1},
       {"not clipped Fe II 0", "Fe I 101 round 1", "Fe I 102 round 1", "Fe I 104 round 1",
        "Fe I 105 round 1", "too few Fe I after round 1: 1"}},
  };
  for (const Case& c : cases) {
    FeTables t;
    for (const Line& l : c.fe1) add_fe1(t, 50.0f, l.abundance, 1, l.excitation);
    for (const Line& l : c.fe2) add_fe2(t, 50.0f, l.abundance, 2, l.excitation);
    std::vector<std::string> events;
    const ironsift::ClipResult result = ironsift::sigma_clip(
        t, c.k, &ironsift::FeLine::excitation,
        ironsift::ClipReports{
            [&](const ironsift::FeLine& line, const ironsift::ClipRejection& r) {
              std::string e = std::string(r.species->name) + " " +
                              std::to_string(line.line_number) + " round " +
                              std::to_string(r.round);
              // The distance to two decimals; a case gives as many digits as it checks.
              char d[32];
              std::snprintf(d, sizeof d, " %.2f", r.distance);
              events.push_back(e + d);
            },
            [&](const ironsift::FeSpecies& s, int n) {
              events.push_back("not clipped " + std::string(s.name) + " " + std::to_string(n));
            },
            [&](const ironsift::FeSpecies& s, int round, int n) {
              events.push_back("too few " + std::string(s.name) + " after round " +
                               std::to_string(round) + ": " + std::to_string(n));
            }});
    std::vector<int> flags;
    for (const auto& view : t.views()) {
      for (const auto& line : view.lines) flags.push_back(line.use_flag);
    }
    EXPECT_EQ(flags, c.flags_after) << c.what;
    // An event of the case is the start of the event reported.
    ASSERT_EQ(events.size(), c.events.size()) << c.what;
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].substr(0, c.events[i].size()), c.events[i]) << c.what;
    }
    EXPECT_EQ(result.rejections.size(),
              static_cast<std::size_t>(std::count(flags.begin(), flags.end(), -1) +
                                       std::count(flags.begin(), flags.end(), -2)))
        << c.what;
  }
}

TEST(SigmaClip, AlreadyRejectedLinesStayAndDoNotCount) {
  FeTables t;
  add_fe1(t, 50.0f, 9.0f, -1);  // far out, but rejected: not in the centre or scale
  for (float a : {7.40f, 7.45f, 7.50f, 7.55f, 7.60f}) add_fe1(t, 50.0f, a);
  add_fe1(t, 50.0f, 7.5f, 0);
  const ironsift::ClipResult result = ironsift::sigma_clip(t, 1.5, &ironsift::FeLine::width);
  EXPECT_EQ(result.rounds, 0);
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(t.fe1.lines[static_cast<std::size_t>(i)].use_flag, 1);
  EXPECT_EQ(t.fe1.lines[6].use_flag, 0);
}

TEST(SigmaClip, Messages) {
  EXPECT_EQ(ironsift::not_clipped_line(ironsift::kFe2, 4), "Fe II: 4 lines in use, not clipped");
  EXPECT_EQ(ironsift::not_clipped_line(ironsift::kFe1, 1), "Fe I: 1 line in use, not clipped");
  EXPECT_EQ(ironsift::too_few_left_text(ironsift::kFe1, 2, 3),
            "Fe I: clipping round 2 left 3 lines in use, fewer than 5: not clipped further");
  EXPECT_EQ(ironsift::too_few_left_text(ironsift::kFe2, 1, 1),
            "Fe II: clipping round 1 left 1 line in use, fewer than 5: not clipped further");
}

}  // namespace
