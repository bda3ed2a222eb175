// The mean abundance and its standard deviation over the Fe lines in use.
#include "abundance_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fe_lines.h"

namespace {

using ironsift::FeTables;
using ironsift_test::add_fe1;
using ironsift_test::add_fe2;

TEST(MeanAndSigma, OverLinesInUse) {
  struct Case {
    const char* what;
    std::vector<float> fe1;
    std::vector<int> fe1_flags;
    std::vector<float> fe2;
    std::vector<int> fe2_flags;
    float mean;
    float sigma;
  };
  const std::vector<Case> cases = {
      {"one line: sigma 0", {7.42f}, {1}, {}, {}, 7.42f, 0.0f},
      {"divisor n, not n - 1", {7.40f, 7.60f}, {1, 1}, {}, {}, 7.50f, 0.10f},
      {"Fe I and Fe II pooled with equal weight", {7.40f}, {1}, {7.60f}, {2}, 7.50f, 0.10f},
      {"rejected lines (0, -1, -2) ignored",
       {7.40f, 99.0f, -50.0f},
       {1, 0, -1},
       {7.60f, 1.0e6f},
       {2, -2},
       7.50f,
       0.10f},
  };
  for (const Case& c : cases) {
    FeTables t;
    for (std::size_t i = 0; i < c.fe1.size(); ++i) add_fe1(t, 10.0f, c.fe1[i], c.fe1_flags[i]);
    for (std::size_t i = 0; i < c.fe2.size(); ++i) add_fe2(t, 10.0f, c.fe2[i], c.fe2_flags[i]);
    // Both outputs start at -1, so a call that never wrote them fails the comparison instead of
    // passing on a zero default.
    float mean = -1.0f, sigma = -1.0f;
    EXPECT_TRUE(ironsift::mean_and_sigma(t, mean, sigma)) << c.what;
    EXPECT_NEAR(mean, c.mean, 1e-6) << c.what;
    EXPECT_NEAR(sigma, c.sigma, 1e-6) << c.what;
  }
}

TEST(MeanAndSigma, SumsInDoubleKeepTheMeanOfManyLines) {
  // 302 + 28 lines: a float running sum of 7.1 values drifts by more than the
  // rounding of the mean itself.
  FeTables t;
  // Each table is filled to its capacity with 7.3 and 7.1 alternating, and index 0 gets 7.3. Lines
  // added without a flag must count as in use, because the call below is asserted to succeed.
  for (int i = 0; i < ironsift::kFe1Capacity; ++i) add_fe1(t, 10.0f, i % 2 ? 7.1f : 7.3f);
  for (int i = 0; i < ironsift::kFe2Capacity; ++i) add_fe2(t, 10.0f, i % 2 ? 7.1f : 7.3f);
  float mean = 0.0f, sigma = 0.0f;
  ASSERT_TRUE(ironsift::mean_and_sigma(t, mean, sigma));
  double sum = 0.0;
  // The value 330 is the two capacities together. The reference sum is kept in double and only the
  // final quotient is rounded to float, so EXPECT_EQ asks for that exact float.
  for (int i = 0; i < 330; ++i) sum += static_cast<double>(i % 2 ? 7.1f : 7.3f);
  EXPECT_EQ(mean, static_cast<float>(sum / 330));
  // There are 165 values of 7.3 and 165 of 7.1, so the mean is 7.2 and every deviation is 0.1,
  // which gives a sigma of 0.1 with divisor n.
  EXPECT_NEAR(sigma, 0.1f, 1e-6);
}

TEST(MeanAndSigma, NoLineInUseHasNoValue) {
  FeTables t;
  add_fe1(t, 10.0f, 7.4f, -1);
  add_fe2(t, 10.0f, 7.6f, 0);
  float mean = -1.0f, sigma = -1.0f;
  EXPECT_FALSE(ironsift::mean_and_sigma(t, mean, sigma));
  EXPECT_EQ(mean, 0.0f);
  EXPECT_EQ(sigma, 0.0f);
}

}  // namespace

namespace {

using ironsift::FeTables;
using ironsift::SpeciesStatistics;
using ironsift_test::add_fe1;
using ironsift_test::add_fe2;

// Per species, against a hand computation. Lines (x, a):
//   three: (10, 7.4) (20, 7.5) (30, 7.9): mean 7.6, sigma sqrt(0.14/3) = 0.21602,
//          Sxx 200, Sxy 5 -> slope 0.025; fit 7.35 7.6 7.85, residuals 0.05 -0.1 0.05,
//          RSS 0.015, error sqrt(0.015 / 1 / 200) = 0.0086603
//   two:   (10, 7.4) (30, 7.8): slope 0.02, no error
TEST(SpeciesStatistics, MeanSigmaSlopeAndErrorByHand) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> fe1;  // (width, abundance), in use
    std::vector<int> fe1_flags;
    std::string fe1_line;
    std::string fe2_line;
  };
  // The expected text shows mean and sigma to three decimals, slope and error to three significant
  // figures with trailing zeros kept, and t to two decimals. For three lines, t = 0.025 /
  // 0.0086603 = 2.887, printed as 2.89. Two lines leave no degree of freedom, so there is a slope
  // but no error. When every x is equal, Sxx is 0, so there is no slope.
  const std::vector<Case> cases = {
      {"three lines",
       {{10, 7.4f}, {20, 7.5f}, {30, 7.9f}},
       {1, 1, 1},
       "Fe I: n 3, mean 7.600, sigma 0.216, slope 0.0250 +- 0.00866 per mA, t 2.89",
       "Fe II: n 0, mean none, sigma none, slope none"},
      {"two lines: a slope without error",
       {{10, 7.4f}, {30, 7.8f}},
       {1, 1},
       "Fe I: n 2, mean 7.600, sigma 0.200, slope 0.0200 +- none per mA, t none",
       "Fe II: n 0, mean none, sigma none, slope none"},
      {"one line",
       {{10, 7.4f}},
       {1},
       "Fe I: n 1, mean 7.400, sigma 0.000, slope none, t none",
       "Fe II: n 0, mean none, sigma none, slope none"},
      {"all rejected (flags -1 and 0)",
       {{10, 7.4f}, {30, 7.8f}},
       {-1, 0},
       "Fe I: n 0, mean none, sigma none, slope none",
       "Fe II: n 0, mean none, sigma none, slope none"},
      {"rejected lines leave the fit",
       {{10, 7.4f}, {20, 9.9f}, {30, 7.8f}},
       {1, -1, 1},
       "Fe I: n 2, mean 7.600, sigma 0.200, slope 0.0200 +- none per mA, t none",
       "Fe II: n 0, mean none, sigma none, slope none"},
      {"same x everywhere: no slope",
       {{20, 7.4f}, {20, 7.8f}},
       {1, 1},
       "Fe I: n 2, mean 7.600, sigma 0.200, slope none, t none",
       "Fe II: n 0, mean none, sigma none, slope none"},
  };
  for (const Case& c : cases) {
    FeTables t;
    for (std::size_t i = 0; i < c.fe1.size(); ++i) {
      add_fe1(t, c.fe1[i].first, c.fe1[i].second, c.fe1_flags[i]);
    }
    const auto views = std::as_const(t).views();
    EXPECT_EQ(ironsift::statistics_line(
                  "Fe I", ironsift::species_statistics(views[0], &ironsift::FeLine::width), "mA"),
              c.fe1_line)
        << c.what;
    EXPECT_EQ(ironsift::statistics_line(
                  "Fe II", ironsift::species_statistics(views[1], &ironsift::FeLine::width), "mA"),
              c.fe2_line)
        << c.what;
  }
}

TEST(SpeciesStatistics, FeIIOnlyAgainstExcitation) {
  // (chi, a): (1, 7.3) (2, 7.5) (4, 7.6) (5, 7.9): xm 3, am 7.575, deviations
  // -0.275 -0.075 0.025 0.325, sigma sqrt(0.1875 / 4) = 0.216506; Sxx 10,
  // Sxy 1.3 -> slope 0.13 per eV; the fit 7.315 7.445 7.705 7.835 leaves
  // -0.015 0.055 -0.105 0.065, RSS 0.0185, error sqrt(0.0185 / 2 / 10) = 0.030414.
  FeTables t;
  const std::vector<std::pair<float, float>> lines = {{1, 7.3f}, {2, 7.5f}, {4, 7.6f}, {5, 7.9f}};
  // Every Fe II line is in use (flag 2) with a width of 50. The fifth argument supplies the
  // excitation that is used as x.
  for (const auto& [chi, a] : lines) add_fe2(t, 50.0f, a, 2, chi);
  const SpeciesStatistics s =
      ironsift::species_statistics(std::as_const(t).views()[1], &ironsift::FeLine::excitation);
  EXPECT_EQ(s.n, 4);
  EXPECT_NEAR(s.mean, 7.575, 1e-6);
  EXPECT_NEAR(s.sigma, 0.216506, 1e-6);
  EXPECT_NEAR(s.slope, 0.13, 1e-6);
  EXPECT_NEAR(s.slope_error, 0.030414, 1e-6);
  // trend_at(0) evaluates the fit at x = 0. That is the mean 7.575 minus the slope 0.13 times the
  // x mean 3, which is 0.39, so 7.185.
  EXPECT_NEAR(s.trend_at(0.0), 7.575 - 0.39, 1e-6);
  // t = 0.13 / 0.030414 = 4.274, which prints as 4.27.
  EXPECT_EQ(ironsift::statistics_line("Fe II", s, "eV"),
            "Fe II: n 4, mean 7.575, sigma 0.217, slope 0.130 +- 0.0304 per eV, t 4.27");
  EXPECT_EQ(
      ironsift::species_statistics(std::as_const(t).views()[0], &ironsift::FeLine::excitation).n,
      0);
}

// The slope against reduced width on a made-up species with a known slope:
// a = 7.5 + 0.2 * log10(W / lambda) with +-0.005 alternately gives about 0.2
// and a t. A line in use without a wavelength (0) leaves no reduced-width
// slope; a rejected one does not count.
TEST(SpeciesStatistics, SlopeAgainstReducedWidth) {
  struct Case {
    const char* what;
    std::vector<float> widths;
    std::vector<float> wavelengths;
    std::vector<int> flags;
    bool has_slope;
  };
  const std::vector<Case> cases = {
      {"four lines", {20, 40, 80, 160}, {5000, 5000, 6000, 4000}, {1, 1, 1, 1}, true},
      {"a line in use without wavelength", {20, 40, 80}, {5000, 0, 6000}, {1, 1, 1}, false},
      {"the rejected line without wavelength does not count",
       {20, 40, 80, 160, 10},
       {5000, 5000, 6000, 4000, 0},
       {1, 1, 1, 1, -1},
       true},
  };
  for (const Case& c : cases) {
    FeTables t;
    for (std::size_t i = 0; i < c.widths.size(); ++i) {
      // The reduced width is log10 of width times 1e-3 over wavelength. A wavelength of 0 gets 0
      // here only so that the abundance can still be formed.
      const double rw =
          c.wavelengths[i] > 0 ? std::log10(c.widths[i] * 1e-3 / c.wavelengths[i]) : 0;
      const double noise = i % 2 ? -0.005 : 0.005;
      add_fe1(t, c.widths[i], static_cast<float>(7.5 + 0.2 * rw + noise), c.flags[i]);
      // The wavelength is written straight into the table after add_fe1. lines[i] is the line just
      // added, because the table starts empty and lines are added in order.
      t.fe1.lines[i].wavelength = c.wavelengths[i];
    }
    const SpeciesStatistics s =
        ironsift::species_statistics(std::as_const(t).views()[0], &ironsift::FeLine::width);
    EXPECT_EQ(s.reduced_width.has_slope, c.has_slope) << c.what;
    if (!c.has_slope) continue;
    EXPECT_NEAR(s.reduced_width.slope, 0.2, 0.02) << c.what;
    ASSERT_TRUE(s.reduced_width.has_t) << c.what;
    EXPECT_NEAR(s.reduced_width.t, s.reduced_width.slope / s.reduced_width.error, 1e-9);
    // The expected suffix is built with the same %#.3g and %.2f formats from the computed figures,
    // so the check follows the fit whatever it gives. The # flag keeps trailing zeros.
    char expected[96];
    std::snprintf(expected, sizeof expected, ", reduced-width slope %#.3g +- %#.3g, t %.2f",
                  s.reduced_width.slope, s.reduced_width.error, s.reduced_width.t);
    // The fourth argument, true, adds the reduced-width part. Without it, "reduced" must not
    // appear anywhere in the line.
    EXPECT_TRUE(ironsift::statistics_line("Fe I", s, "mA", true).ends_with(expected)) << c.what;
    EXPECT_EQ(ironsift::statistics_line("Fe I", s, "mA").find("reduced"), std::string::npos)
        << c.what;
  }
  // A single line in use has no slope, so both t and the reduced-width slope print "none".
  FeTables one;
  add_fe1(one, 20, 7.5f);
  EXPECT_TRUE(ironsift::statistics_line("Fe I",
                                        ironsift::species_statistics(std::as_const(one).views()[0],
                                                                     &ironsift::FeLine::width),
                                        "mA", true)
                  .ends_with(", t none, reduced-width slope none"));
}

// Fe II - Fe I and its error, the two means' sigma / sqrt(n) in quadrature.
TEST(IonisationBalance, DifferenceAndError) {
  struct Case {
    const char* what;
    std::vector<float> fe1;
    std::vector<float> fe2;
    std::string line;
  };
  // Fe I 7.40 7.60 (mean 7.5, sigma 0.1, n 2), Fe II 7.60 7.70 7.65 7.65 (mean
  // 7.65, sigma 0.035355, n 4): error sqrt(0.01/2 + 0.00125/4) = 0.072887.
  const std::vector<Case> cases = {
      {"both species",
       {7.40f, 7.60f},
       {7.60f, 7.70f, 7.65f, 7.65f},
       "Fe II - Fe I: 0.150 +- 0.073"},
      {"one Fe II line: no error", {7.40f, 7.60f}, {7.70f}, "Fe II - Fe I: 0.200 +- none"},
      {"no Fe II line", {7.40f, 7.60f}, {}, "Fe II - Fe I: none"},
      {"no Fe I line", {}, {7.4f}, "Fe II - Fe I: none"},
  };
  for (const Case& c : cases) {
    FeTables t;
    for (float a : c.fe1) add_fe1(t, 10.0f, a);
    for (float a : c.fe2) add_fe2(t, 10.0f, a);
    const auto views = std::as_const(t).views();
    const auto fe1 = ironsift::species_statistics(views[0], &ironsift::FeLine::width);
    const auto fe2 = ironsift::species_statistics(views[1], &ironsift::FeLine::width);
    // balance_line formats whatever ionisation_balance derives from the two statistics. All lines
    // are added in use with a width of 10.
    EXPECT_EQ(ironsift::balance_line(ironsift::ionisation_balance(fe1, fe2)), c.line) << c.what;
  }
}

}  // namespace
