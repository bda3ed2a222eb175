/*
 * Computes statistics over the Fe lines whose use flag is above 0 and turns them into text.
 * mean_and_sigma pools both tables. species_statistics gathers one table's centred sums through
 * line_sums, and fit_slope turns them into a slope, its standard error and t: once against the
 * chosen x member and once against the reduced width. ionisation_balance combines two species'
 * results. balance_line, slope_text and statistics_line render the results through the texts
 * templates, and a missing value is carried by its has_ flag and shown as none.
 */
#include "abundance_stats.h"

#include <cmath>
#include <cstdio>

#include "text_fill.h"
#include "texts.h"

namespace ironsift {

bool mean_and_sigma(const FeTables& tables, float& mean, float& sigma) {
  double sum = 0.0;
  int n = 0;
  // The first pass only sums, so the mean is known before the second pass squares deviations about
  // it; this avoids the cancellation of sum(a^2) - n*mean^2.
  for (const ConstFeTableView& table : tables.views()) {
    for (const FeLine& line : table.lines) {
      if (line.use_flag > 0) {
        sum += static_cast<double>(line.abundance);
        ++n;
      }
    }
  }
  // Returning here keeps the division below from running with n 0, which would put NaN in both
  // results.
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

namespace {

// The sums of a least-squares line through (x, a) pairs about their means.
struct LineSums {
  int n = 0;
  double x_mean = 0.0, a_mean = 0.0;
  double saa = 0.0, sxx = 0.0, sxy = 0.0;
};

// x_of is any callable returning a line's x as double, so the same sums serve a data member and
// the computed reduced width.
template <class XOf>
LineSums line_sums(const ConstFeTableView& table, XOf x_of) {
  LineSums s;
  double sum_a = 0.0, sum_x = 0.0;
  for (const FeLine& line : table.lines) {
    if (line.use_flag <= 0) continue;
    ++s.n;
    sum_a += static_cast<double>(line.abundance);
    sum_x += x_of(line);
  }
  if (s.n == 0) return s;
  s.a_mean = sum_a / s.n;
  s.x_mean = sum_x / s.n;
  for (const FeLine& line : table.lines) {
    if (line.use_flag <= 0) continue;
    const double da = static_cast<double>(line.abundance) - s.a_mean;
    const double dx = x_of(line) - s.x_mean;
    s.saa += da * da;
    s.sxx += dx * dx;
    s.sxy += dx * da;
  }
  return s;
}

SlopeFit fit_slope(const LineSums& s) {
  SlopeFit fit;
  // !(sxx > 0) also catches a NaN sum; a slope needs two lines in use with differing x.
  if (s.n < 2 || !(s.sxx > 0.0)) return fit;
  fit.slope = s.sxy / s.sxx;
  fit.has_slope = std::isfinite(fit.slope);
  // With two lines n - 2 is 0, so the error would divide by zero; only the slope is kept.
  if (!fit.has_slope || s.n < 3) return fit;
  // Residual sum of squares of the fit, saa - slope * sxy, never below 0 by
  // rounding.
  const double residuals = std::fmax(s.saa - fit.slope * s.sxy, 0.0);
  // Example: x 0, 1, 2 with a 1, 2, 2 gives sxx 2, sxy 1, slope 0.5, saa 0.667, residuals 0.167,
  // error sqrt(0.167 / 1 / 2) = 0.289 and t 1.73.
  fit.error = std::sqrt(residuals / (s.n - 2) / s.sxx);
  fit.has_error = std::isfinite(fit.error);
  // A perfect fit gives error 0, and t is then left unset rather than divided by it.
  if (fit.has_error && fit.error > 0.0) {
    fit.t = fit.slope / fit.error;
    fit.has_t = std::isfinite(fit.t);
  }
  return fit;
}

// log10(W / lambda) with W turned from mA into angstrom; NaN without a width
// or a wavelength above 0.
double reduced_width(const FeLine& line) {
  // Written as !(v > 0) so that a NaN width or wavelength is refused as well as 0 or a negative.
  if (!(line.width > 0.0f) || !(line.wavelength > 0.0f)) return std::nan("");
  // Example: W 50 mA and lambda 5000 angstrom give log10(0.05 / 5000) = -5.
  return std::log10(static_cast<double>(line.width) * 1.0e-3 /
                    static_cast<double>(line.wavelength));
}

}  // namespace

SpeciesStatistics species_statistics(const ConstFeTableView& table, float FeLine::*x_of) {
  SpeciesStatistics s;
  const LineSums sums =
      line_sums(table, [x_of](const FeLine& line) { return static_cast<double>(line.*x_of); });
  s.n = sums.n;
  if (s.n == 0) return s;
  s.mean = sums.a_mean;
  s.x_mean = sums.x_mean;
  s.sigma = std::sqrt(sums.saa / s.n);
  const SlopeFit fit = fit_slope(sums);
  s.has_slope = fit.has_slope;
  s.slope = fit.slope;
  s.has_slope_error = fit.has_error;
  s.slope_error = fit.error;
  s.has_slope_t = fit.has_t;
  s.slope_t = fit.t;
  // A single line in use without a usable reduced width leaves the whole reduced-width fit unset,
  // rather than fitting the other lines.
  bool widths_usable = true;
  for (const FeLine& line : table.lines) {
    if (line.use_flag > 0 && !std::isfinite(reduced_width(line))) widths_usable = false;
  }
  if (widths_usable) s.reduced_width = fit_slope(line_sums(table, reduced_width));
  return s;
}

IonisationBalance ionisation_balance(const SpeciesStatistics& fe1, const SpeciesStatistics& fe2) {
  IonisationBalance balance;
  if (fe1.n < 1 || fe2.n < 1) return balance;
  balance.difference = fe2.mean - fe1.mean;
  balance.has_difference = true;
  if (fe1.n < 2 || fe2.n < 2) return balance;
  // Example: sigma 0.1 and 0.2 with four lines each give sqrt(0.0025 + 0.01) = 0.112.
  balance.error = std::sqrt(fe1.sigma * fe1.sigma / fe1.n + fe2.sigma * fe2.sigma / fe2.n);
  balance.has_error = std::isfinite(balance.error);
  return balance;
}

namespace {

// A number with three significant digits, trailing zeros kept ("%#.3g"), as
// slopes and their errors are shown.
std::string significant_text(double value) {
  // A first call without a buffer only measures the length; e.g. 0.001234 gives "0.00123" and 2
  // gives "2.00".
  const int size = std::snprintf(nullptr, 0, "%#.3g", value);
  if (size <= 0) return std::string();
  // The extra byte holds the terminator snprintf writes, which the resize below drops again.
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%#.3g", value);
  text.resize(static_cast<std::size_t>(size));
  return text;
}

std::string t_text(bool has_t, double t) {
  if (!has_t) return std::string(texts::kSlopeTNone);
  return velko::fill_text(texts::kSlopeT, {{"t", velko::decimal_text(t, 2)}});
}

}  // namespace

std::string balance_line(const IonisationBalance& balance) {
  if (!balance.has_difference) return std::string(texts::kBalanceNone);
  return velko::fill_text(texts::kBalanceLine,
                          {{"difference", velko::decimal_text(balance.difference, 3)},
                           {"error", balance.has_error ? velko::decimal_text(balance.error, 3)
                                                       : std::string(texts::kNone)}});
}

std::string slope_text(const SpeciesStatistics& stats, std::string_view plus_minus,
                       std::string_view x_unit) {
  if (!stats.has_slope) return std::string(texts::kNone);
  return velko::fill_text(texts::kSlopeValue,
                          {{"slope", significant_text(stats.slope)},
                           {"plus_minus", plus_minus},
                           {"error", stats.has_slope_error ? significant_text(stats.slope_error)
                                                           : std::string(texts::kNone)},
                           {"unit", x_unit}});
}

std::string statistics_line(std::string_view species_name, const SpeciesStatistics& stats,
                            std::string_view x_unit, bool with_reduced_width) {
  // With no line in use only the species is filled in.
  if (stats.n == 0) return velko::fill_text(texts::kStatisticsNoLine, {{"species", species_name}});
  const SlopeFit& rw = stats.reduced_width;
  // This part is empty for a plot without the reduced width, none without a reduced-width slope,
  // and otherwise slope, error and t.
  const std::string reduced_width =
      !with_reduced_width ? std::string()
      : !rw.has_slope
          ? std::string(texts::kNone)
          : velko::fill_text(
                texts::kReducedWidthSlope,
                {{"slope", significant_text(rw.slope)},
                 {"error", rw.has_error ? significant_text(rw.error) : std::string(texts::kNone)},
                 {"t", t_text(rw.has_t, rw.t)}});
  return velko::fill_text(
      with_reduced_width ? texts::kStatisticsLineReducedWidth : texts::kStatisticsLine,
      {{"species", species_name},
       {"n", std::to_string(stats.n)},
       {"mean", velko::decimal_text(stats.mean, 3)},
       {"sigma", velko::decimal_text(stats.sigma, 3)},
       {"slope", slope_text(stats, texts::kLinePlusMinus, x_unit)},
       {"t", t_text(stats.has_slope_t, stats.slope_t)},
       {"reduced_width", reduced_width}});
}

}  // namespace ironsift
