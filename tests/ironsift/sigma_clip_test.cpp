// Clipping without a window: rounds of rejection against the pooled mean and
// sigma.
#include "sigma_clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fe_lines.h"

namespace {

using ironsift::FeTables;
using ironsift_test::add_fe1;
using ironsift_test::add_fe2;

TEST(SigmaClip, RoundsUntilNothingChanges) {
  struct Case {
    const char* what;
    double k;
    std::vector<float> fe1;
    std::vector<float> fe2;
    std::vector<int> flags_after;  // Fe I then Fe II
    int rounds;
    std::vector<std::string> order;  // lines as rejected
  };
  // Eight lines at 7.5 +- 0.01, one at 7.8 and one at 7.0: the first round
  // (mean 7.48, sigma 0.19) takes 7.0 with k 2; the second (mean 7.5333,
  // sigma 0.0884) 7.8; a third takes nothing.
  const std::vector<float> core = {7.49f, 7.51f, 7.50f, 7.49f, 7.51f, 7.50f, 7.49f, 7.51f};
  std::vector<float> with_outliers = core;
  with_outliers.push_back(7.8f);
  with_outliers.push_back(7.0f);
  const std::vector<Case> cases = {
      {"k 2: two rounds", 2.0, with_outliers, {}, {1, 1, 1, 1, 1, 1, 1, 1, -1, -1}, 2,
       {"Fe I 110", "Fe I 109"}},
      {"k 3: nothing beyond 3 sigma", 3.0, with_outliers, {}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 0,
       {}},
      {"Fe II lines are clipped with the pool, flag -2", 2.0, core, {7.0f},
       {1, 1, 1, 1, 1, 1, 1, 1, -2}, 1, {"Fe II 201"}},
      {"Fe II only", 1.0, {}, {7.4f, 7.6f, 7.5f}, {-2, -2, 2}, 1, {"Fe II 201", "Fe II 202"}},
      {"all rejected: nothing left to clip", 0.5, {7.4f, 7.6f}, {}, {-1, -1}, 1,
       {"Fe I 101", "Fe I 102"}},
      {"equal abundances: sigma 0 takes nothing", 0.1, {7.5f, 7.5f, 7.5f}, {}, {1, 1, 1}, 0,
       {}},
  };
  for (const Case& c : cases) {
    FeTables t;
    for (float a : c.fe1) add_fe1(t, 50.0f, a);
    for (float a : c.fe2) add_fe2(t, 50.0f, a);
    std::vector<std::string> order;
    const int rounds =
        ironsift::sigma_clip(t, c.k, [&](const ironsift::FeLine& line, const ironsift::FeSpecies& s) {
          order.push_back(std::string(s.name) + " " + std::to_string(line.line_number));
        });
    std::vector<int> flags;
    for (const auto& view : t.views()) {
      for (const auto& line : view.lines) flags.push_back(line.use_flag);
    }
    EXPECT_EQ(flags, c.flags_after) << c.what;
    EXPECT_EQ(rounds, c.rounds) << c.what;
    EXPECT_EQ(order, c.order) << c.what;
  }
}

TEST(SigmaClip, AlreadyRejectedLinesStayAndDoNotCount) {
  FeTables t;
  add_fe1(t, 50.0f, 9.0f, -1);  // far out, but rejected: not in the mean
  add_fe1(t, 50.0f, 7.4f);
  add_fe1(t, 50.0f, 7.6f);
  add_fe1(t, 50.0f, 7.5f, 0);
  ironsift::sigma_clip(t, 1.5, {});
  EXPECT_EQ(t.fe1.lines[0].use_flag, -1);
  EXPECT_EQ(t.fe1.lines[1].use_flag, 1);  // 0.1 from the mean, sigma 0.1: inside 1.5 sigma
  EXPECT_EQ(t.fe1.lines[2].use_flag, 1);
  EXPECT_EQ(t.fe1.lines[3].use_flag, 0);
}

}  // namespace
