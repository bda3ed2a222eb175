#include "abundance_stats.h"

#include <cmath>
#include <cstdio>

namespace ironsift {

bool mean_and_sigma(const FeTables& tables, float& mean, float& sigma) {
  double sum = 0.0;
  int n = 0;
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      if (line.use_flag > 0) {
        sum += static_cast<double>(line.abundance);
        ++n;
      }
    }
  }
  if (n == 0) {
    mean = 0.0f;
    sigma = 0.0f;
    return false;
  }
  const double exact_mean = sum / n;
  double squares = 0.0;
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      if (line.use_flag > 0) {
        const double deviation = static_cast<double>(line.abundance) - exact_mean;
        squares += deviation * deviation;
      }
    }
  }
  mean = static_cast<float>(exact_mean);
  sigma = static_cast<float>(std::sqrt(squares / n));
  return true;
}

SpeciesStatistics species_statistics(const ConstFeTableView& table, float FeLine::* x_of) {
  SpeciesStatistics s;
  double sum_a = 0.0;
  double sum_x = 0.0;
  for (const FeLine& line : table.lines) {
    if (line.use_flag <= 0) continue;
    ++s.n;
    sum_a += static_cast<double>(line.abundance);
    sum_x += static_cast<double>(line.*x_of);
  }
  if (s.n == 0) return s;
  s.mean = sum_a / s.n;
  s.x_mean = sum_x / s.n;
  double saa = 0.0, sxx = 0.0, sxy = 0.0;
  for (const FeLine& line : table.lines) {
    if (line.use_flag <= 0) continue;
    const double da = static_cast<double>(line.abundance) - s.mean;
    const double dx = static_cast<double>(line.*x_of) - s.x_mean;
    saa += da * da;
    sxx += dx * dx;
    sxy += dx * da;
  }
  s.sigma = std::sqrt(saa / s.n);
  if (s.n < 2 || !(sxx > 0.0)) return s;
  s.slope = sxy / sxx;
  s.has_slope = std::isfinite(s.slope);
  if (!s.has_slope || s.n < 3) return s;
  // Residual sum of squares of the fit, saa - slope * sxy, never below 0 by
  // rounding.
  const double residuals = std::fmax(saa - s.slope * sxy, 0.0);
  s.slope_error = std::sqrt(residuals / (s.n - 2) / sxx);
  s.has_slope_error = std::isfinite(s.slope_error);
  return s;
}

std::string slope_text(const SpeciesStatistics& stats, std::string_view plus_minus,
                       std::string_view x_unit) {
  if (!stats.has_slope) return "none";
  char text[64];
  std::snprintf(text, sizeof text, "%#.3g", stats.slope);
  std::string slope = text;
  slope += plus_minus;
  if (stats.has_slope_error) {
    std::snprintf(text, sizeof text, "%#.3g", stats.slope_error);
    slope += text;
  } else {
    slope += "none";
  }
  slope += " per ";
  slope += x_unit;
  return slope;
}

std::string statistics_line(std::string_view species_name, const SpeciesStatistics& stats,
                            std::string_view x_unit) {
  std::string line(species_name);
  if (stats.n == 0) return line + ": n 0, mean none, sigma none, slope none";
  char text[160];
  std::snprintf(text, sizeof text, ": n %d, mean %.3f, sigma %.3f, slope ", stats.n, stats.mean,
                stats.sigma);
  return line + text + slope_text(stats, " +- ", x_unit);
}

}  // namespace ironsift
