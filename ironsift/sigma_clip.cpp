#include "sigma_clip.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "abundance_stats.h"
#include "text_fill.h"
#include "texts.h"

namespace ironsift {

namespace {

// The factor that turns a mean absolute deviation into the standard deviation
// of normal scatter.
constexpr double kMeanDeviationToSigma = 1.2533;

double median_of(std::vector<double> values) {
  const std::size_t n = values.size();
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(n / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (n % 2 == 1) return *middle;
  const double upper = *middle;
  const double lower = *std::max_element(values.begin(), middle);
  return 0.5 * (lower + upper);
}

// The slope of a line through points, robust against a few far points: the
// median of the slopes between every two points of different x (Theil-Sen).
// 0 when all x are equal.
double robust_slope(const std::vector<double>& x, const std::vector<double>& a) {
  std::vector<double> slopes;
  slopes.reserve(x.size() * (x.size() - 1) / 2);
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = i + 1; j < x.size(); ++j) {
      if (x[j] != x[i]) slopes.push_back((a[j] - a[i]) / (x[j] - x[i]));
    }
  }
  return slopes.empty() ? 0.0 : median_of(std::move(slopes));
}

// A scale of residuals about their centre that a few gross outliers do not
// move, yet nearly as exact as the standard deviation on normal scatter: the
// biweight midvariance, which weighs each residual down the farther it lies
// and leaves out those beyond 9 median absolute deviations.
double biweight_scale(const std::vector<double>& residuals, double centre, double mad) {
  double top = 0.0, bottom = 0.0;
  for (double r : residuals) {
    const double u = (r - centre) / (9.0 * mad);
    if (!(std::fabs(u) < 1.0)) continue;
    const double u2 = u * u;
    const double w = (1.0 - u2) * (1.0 - u2);
    top += (r - centre) * (r - centre) * w * w;
    bottom += (1.0 - u2) * (1.0 - 5.0 * u2);
  }
  if (!(std::fabs(bottom) > 0.0)) return 0.0;
  return std::sqrt(static_cast<double>(residuals.size()) * top) / std::fabs(bottom);
}

// The residuals of the lines in use about the species' centre line, in table
// order, and their centre and scale.
struct Spread {
  std::vector<double> residuals;  // one per line in use
  double centre = 0.0;
  double scale = 0.0;
};

Spread spread_of(const ConstFeTableView& table, bool follow_trend, float FeLine::*x_of) {
  Spread spread;
  std::vector<double> x;
  for (const FeLine& line : table.lines) {
    if (line.use_flag <= 0) continue;
    x.push_back(static_cast<double>(line.*x_of));
    spread.residuals.push_back(static_cast<double>(line.abundance));
  }
  if (spread.residuals.empty()) return spread;
  if (follow_trend) {
    const double slope = robust_slope(x, spread.residuals);
    for (std::size_t i = 0; i < x.size(); ++i) spread.residuals[i] -= slope * x[i];
  }
  spread.centre = median_of(spread.residuals);
  std::vector<double> deviations;
  deviations.reserve(spread.residuals.size());
  double deviation_sum = 0.0;
  for (double r : spread.residuals) {
    deviations.push_back(std::fabs(r - spread.centre));
    deviation_sum += deviations.back();
  }
  const double mad = median_of(std::move(deviations));
  if (mad > 0.0) {
    spread.scale = biweight_scale(spread.residuals, spread.centre, mad);
  } else {
    // More than half the residuals on the centre: the mean absolute deviation
    // turned into a standard deviation.
    spread.scale =
        kMeanDeviationToSigma * deviation_sum / static_cast<double>(spread.residuals.size());
  }
  return spread;
}

int in_use(const ConstFeTableView& table) {
  return static_cast<int>(std::count_if(table.lines.begin(), table.lines.end(),
                                        [](const FeLine& line) { return line.use_flag > 0; }));
}

}  // namespace

ClipResult sigma_clip(FeTables& tables, double k, float FeLine::*x_of, const ClipReports& reports) {
  ClipResult result;
  const auto views = tables.views();
  const auto const_views = std::as_const(tables).views();
  // Species still clipped: those that have had enough lines in use so far.
  std::array<bool, 2> clipped{};
  for (std::size_t t = 0; t < views.size(); ++t) {
    const int n = in_use(const_views[t]);
    clipped[t] = n >= kFewestLinesToClip;
    if (!clipped[t] && reports.not_clipped) reports.not_clipped(views[t].species, n);
  }
  const int lines = tables.fe1.count + tables.fe2.count;
  std::array<double, 2> first_scale{};
  for (int round = 1; round <= lines; ++round) {
    bool changed = false;
    for (std::size_t t = 0; t < views.size(); ++t) {
      if (!clipped[t]) continue;
      const bool follow_trend = &views[t].species == &kFe1;
      Spread spread = spread_of(const_views[t], follow_trend, x_of);
      // The scale is measured once, on the lines in use at the start: it is
      // robust against the gross outliers already, and measured again on a
      // sample whose tails have been cut it would shrink round by round and
      // eat into the genuine lines.
      if (round == 1) first_scale[t] = spread.scale;
      spread.scale = first_scale[t];
      if (!(spread.scale > 0.0) || !std::isfinite(spread.scale)) continue;
      std::size_t r = 0;
      for (FeLine& line : views[t].lines) {
        if (line.use_flag <= 0) continue;
        const double distance = std::fabs(spread.residuals[r++] - spread.centre) / spread.scale;
        if (!(distance > k)) continue;
        line.use_flag = -views[t].species.in_use_flag;
        changed = true;
        const ClipRejection rejection{&views[t].species, line.line_number, round, distance};
        result.rejections.push_back(rejection);
        if (reports.rejected) reports.rejected(line, rejection);
      }
    }
    if (!changed) break;
    result.rounds = round;
    for (std::size_t t = 0; t < views.size(); ++t) {
      if (!clipped[t]) continue;
      const int n = in_use(const_views[t]);
      if (n >= kFewestLinesToClip) continue;
      clipped[t] = false;
      if (reports.too_few_left) reports.too_few_left(views[t].species, round, n);
    }
  }
  return result;
}

std::string not_clipped_line(const FeSpecies& species, int in_use) {
  return velko::fill_text(texts::kNotClipped,
                          {{"species", species.name},
                           {"count", std::to_string(in_use)},
                           {"lines", in_use == 1 ? texts::kOneLine : texts::kLines}});
}

std::string too_few_left_text(const FeSpecies& species, int round, int in_use) {
  return velko::fill_text(texts::kTooFewLeft,
                          {{"species", species.name},
                           {"round", std::to_string(round)},
                           {"count", std::to_string(in_use)},
                           {"lines", in_use == 1 ? texts::kOneLine : texts::kLines},
                           {"fewest", std::to_string(kFewestLinesToClip)}});
}

}  // namespace ironsift
