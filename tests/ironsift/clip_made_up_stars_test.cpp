// Clipping against truth: made-up stars on the sample star's line list, each
// with a known Fe II offset, known Fe I trends against excitation potential and
// width, a known line scatter and known gross outliers. Clipping must take the
// outliers and keep the science: the Fe II lines, the Fe II - Fe I difference
// and the Fe I slope of the genuine lines. The figures are printed, per mode
// and K, so that a change of method shows what it does.
#include "sigma_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "abundance_stats.h"
#include "run_support.h"

namespace {

using ironsift::FeLine;
using ironsift::FeTables;

// One Fe line of the sample star, holding only what the made-up stars reuse.
struct SampleLine {
  int number = 0;
  bool fe2 = false;
  float wavelength = 0, excitation = 0, width = 0;
};

// Reads the sample ".abd" from EXAMPLES_DIR. It skips blank records, '#' records and records whose
// first six fields do not parse, and keeps species 26.00 and 26.01 only. The fifth field is read
// and dropped. A missing file gives an empty list, which the size check in the test reports.
std::vector<SampleLine> sample_lines() {
  const auto text = ironsift_test::read_file(std::string(EXAMPLES_DIR) + "/HD123.abd");
  std::vector<SampleLine> lines;
  if (!text) return lines;
  std::size_t pos = 0;
  while (pos < text->size()) {
    std::size_t end = text->find('\n', pos);
    if (end == std::string::npos) end = text->size();
    const std::string record = text->substr(pos, end - pos);
    pos = end + 1;
    if (record.empty() || record[0] == '#') continue;
    SampleLine line;
    float code = 0, loggf = 0;
    if (std::sscanf(record.c_str(), "%d %f %f %f %f %f", &line.number, &code, &line.wavelength,
                    &line.excitation, &loggf, &line.width) != 6) {
      continue;
    }
    // Exact float comparison works because sscanf of "26.01" and the literal 26.01f round to the
    // same float.
    if (code != 26.00f && code != 26.01f) continue;
    line.fe2 = code == 26.01f;
    lines.push_back(line);
  }
  return lines;
}

// Draws from the fixed-seed Mersenne twister through formulas of our own, so
// that the stars are the same with every standard library.
class Draws {
 public:
  explicit Draws(std::uint32_t seed) : engine_(seed) {}
  double uniform(double lo, double hi) {
    // Each 32-bit draw k maps to (k + 0.5) / 2^32, the centre of one of 2^32 equal bins. The
    // result is never exactly 0, so log(u) in normal() always has a positive argument.
    return lo + (hi - lo) * ((static_cast<double>(engine_()) + 0.5) / 4294967296.0);
  }
  double normal(double sigma) {  // Box-Muller
    const double u = uniform(0.0, 1.0), v = uniform(0.0, 1.0);
    // Only the cosine branch is used, so each normal takes two uniform draws.
    return sigma * std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  int integer(int lo, int hi) {  // lo..hi
    // Truncating a uniform on [0, hi - lo + 1) gives 0 to hi - lo. std::min keeps the result at hi
    // if the product rounds up to the open upper bound.
    return std::min(hi, lo + static_cast<int>(uniform(0.0, hi - lo + 1.0)));
  }

 private:
  std::mt19937 engine_;
};

struct MadeUpStar {
  FeTables tables;
  std::vector<bool> fe1_outlier, fe2_outlier;
};

MadeUpStar make_star(const std::vector<SampleLine>& sample, Draws& draw) {
  const double base = 7.5;
  const double fe2_offset = draw.normal(0.12);
  const double slope_chi = draw.normal(0.03);      // dex / eV
  const double slope_width = draw.normal(0.0012);  // dex / mA
  const double scatter = draw.uniform(0.04, 0.09);
  double chi_mean = 0, width_mean = 0;
  int fe1 = 0;
  for (const SampleLine& s : sample) {
    if (s.fe2) continue;
    chi_mean += s.excitation;
    width_mean += s.width;
    ++fe1;
  }
  chi_mean /= fe1;
  width_mean /= fe1;
  MadeUpStar star;
  for (const SampleLine& s : sample) {
    double a = base + draw.normal(scatter);
    if (s.fe2) {
      a += fe2_offset;
    } else {
      a += slope_chi * (s.excitation - chi_mean) + slope_width * (s.width - width_mean);
    }
    FeLine& line = s.fe2 ? star.tables.fe2.lines[static_cast<std::size_t>(star.tables.fe2.count++)]
                         : star.tables.fe1.lines[static_cast<std::size_t>(star.tables.fe1.count++)];
    line.line_number = s.number;
    line.wavelength = s.wavelength;
    line.excitation = s.excitation;
    line.width = s.width;
    line.abundance = static_cast<float>(a);
    line.use_flag = s.fe2 ? 2 : 1;
  }
  star.fe1_outlier.assign(static_cast<std::size_t>(star.tables.fe1.count), false);
  star.fe2_outlier.assign(static_cast<std::size_t>(star.tables.fe2.count), false);
  // Picks distinct random indices, drawing again on a repeat, and shifts each chosen line by 0.35
  // to 0.8 dex with a random sign. It only stops after placing how_many lines, so how_many must
  // not exceed the table size.
  const auto spoil = [&draw](auto& lines, std::vector<bool>& outlier, int how_many) {
    for (int placed = 0; placed < how_many;) {
      const auto i =
          static_cast<std::size_t>(draw.integer(0, static_cast<int>(outlier.size()) - 1));
      if (outlier[i]) continue;
      outlier[i] = true;
      const double size = draw.uniform(0.35, 0.8);
      lines[i].abundance += static_cast<float>(draw.uniform(0, 1) < 0.5 ? -size : size);
      ++placed;
    }
  };
  spoil(star.tables.fe1.lines, star.fe1_outlier, draw.integer(4, 9));
  spoil(star.tables.fe2.lines, star.fe2_outlier, draw.integer(0, 2));
  return star;
}

// The tables with the genuine lines alone in use.
FeTables genuine_only(const MadeUpStar& star) {
  // Copies the star and marks its planted outliers as rejected (-1 for Fe I, -2 for Fe II). This
  // is the truth that the clipped statistics are measured against.
  FeTables t = star.tables;
  for (int i = 0; i < t.fe1.count; ++i) {
    if (star.fe1_outlier[static_cast<std::size_t>(i)])
      t.fe1.lines[static_cast<std::size_t>(i)].use_flag = -1;
  }
  for (int i = 0; i < t.fe2.count; ++i) {
    if (star.fe2_outlier[static_cast<std::size_t>(i)])
      t.fe2.lines[static_cast<std::size_t>(i)].use_flag = -2;
  }
  return t;
}

struct Figures {
  int outliers = 0, outliers_rejected = 0;
  double worst_fe2_loss = 0;          // share of a star's genuine Fe II lines rejected
  std::vector<double> balance_moves;  // |Fe II - Fe I kept - the same genuine|, dex
  std::vector<double> slope_moves;    // |Fe I slope kept - genuine| / its error
  int genuine_fe1 = 0, genuine_fe1_rejected = 0;
};

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // An even count averages the middle pair, for example {1, 2, 3, 4} gives 2.5.
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

Figures clip_stars(const std::vector<SampleLine>& sample, bool width_plot, double k, int stars) {
  // The fixed seed makes every mode and K combination clip the same 40 stars.
  Draws draw(20261213u);
  Figures f;
  float FeLine::*x_of = width_plot ? &FeLine::width : &FeLine::excitation;
  for (int s = 0; s < stars; ++s) {
    MadeUpStar star = make_star(sample, draw);
    const FeTables genuine = genuine_only(star);
    // sigma_clip rewrites the flags in star.tables. Any flag of 0 or below then counts as
    // rejected.
    ironsift::sigma_clip(star.tables, k, x_of);
    int fe2_genuine = 0, fe2_lost = 0;
    for (int i = 0; i < star.tables.fe1.count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const bool rejected = star.tables.fe1.lines[u].use_flag <= 0;
      if (star.fe1_outlier[u]) {
        ++f.outliers;
        f.outliers_rejected += rejected;
      } else {
        ++f.genuine_fe1;
        f.genuine_fe1_rejected += rejected;
      }
    }
    for (int i = 0; i < star.tables.fe2.count; ++i) {
      const auto u = static_cast<std::size_t>(i);
      const bool rejected = star.tables.fe2.lines[u].use_flag <= 0;
      if (star.fe2_outlier[u]) {
        ++f.outliers;
        f.outliers_rejected += rejected;
      } else {
        ++fe2_genuine;
        fe2_lost += rejected;
      }
    }
    f.worst_fe2_loss = std::max(f.worst_fe2_loss, static_cast<double>(fe2_lost) / fe2_genuine);
    const auto kept1 = ironsift::species_statistics(std::as_const(star.tables).views()[0], x_of);
    const auto kept2 = ironsift::species_statistics(std::as_const(star.tables).views()[1], x_of);
    const auto true1 = ironsift::species_statistics(genuine.views()[0], x_of);
    const auto true2 = ironsift::species_statistics(genuine.views()[1], x_of);
    f.balance_moves.push_back(std::fabs((kept2.mean - kept1.mean) - (true2.mean - true1.mean)));
    // The slope shift is measured in units of the genuine fit's slope error.
    f.slope_moves.push_back(std::fabs(kept1.slope - true1.slope) / true1.slope_error);
  }
  return f;
}

TEST(ClipMadeUpStars, KeepsTheScienceAndTakesTheOutliers) {
  const std::vector<SampleLine> sample = sample_lines();
  ASSERT_GT(sample.size(), 200u) << "the sample star's line list in " << EXAMPLES_DIR;
  constexpr int kStars = 40;
  for (const bool width_plot : {false, true}) {
    for (const double k : {2.5, 3.0}) {
      const Figures f = clip_stars(sample, width_plot, k, kStars);
      const double outlier_share = static_cast<double>(f.outliers_rejected) / f.outliers;
      const double worst_balance =
          *std::max_element(f.balance_moves.begin(), f.balance_moves.end());
      const auto slope_kept = std::count_if(f.slope_moves.begin(), f.slope_moves.end(),
                                            [](double m) { return m <= 0.75; });
      std::printf(
          "mode %s, K %.1f, %d stars: outliers rejected %d of %d (%.1f %%); genuine Fe I "
          "rejected %d of %d; worst genuine Fe II loss %.1f %%; Fe II - Fe I moved by at most "
          "%.4f dex (median %.4f); Fe I slope within 0.75 error in %ld of %d stars (worst %.2f)\n",
          width_plot ? "w" : "c", k, kStars, f.outliers_rejected, f.outliers, 100 * outlier_share,
          f.genuine_fe1_rejected, f.genuine_fe1, 100 * f.worst_fe2_loss, worst_balance,
          median(f.balance_moves), static_cast<long>(slope_kept), kStars,
          *std::max_element(f.slope_moves.begin(), f.slope_moves.end()));
      const std::string what =
          std::string("mode ") + (width_plot ? "w" : "c") + ", K " + std::to_string(k);
      EXPECT_GE(outlier_share, 0.90) << what;
      EXPECT_LE(f.worst_fe2_loss, 0.25) << what;
      EXPECT_LE(worst_balance, 0.03) << what;
      EXPECT_LE(median(f.balance_moves), 0.01) << what;
      EXPECT_GE(slope_kept * 10, kStars * 9) << what;
    }
  }
}

}  // namespace
