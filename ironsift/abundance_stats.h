// The statistics of the abundance plots: the pooled mean abundance and its
// standard deviation over the Fe lines in use, and per species the mean, the
// standard deviation and the least-squares trend of abundance against the
// plot's x axis.
#pragma once

#include <string>
#include <string_view>

#include "ironsift_state.h"

namespace ironsift {

// Pools the Fe I and then the Fe II lines whose use flag is above 0, each with
// the same weight. Sums are carried in double; the standard deviation divides
// by n, the number of lines in use (not n - 1). Only the two results are
// rounded to 32 bits.
//
// With no line in use there is no mean: the function returns false and sets
// both results to 0 (the plots then draw no mean or 2-sigma lines, so no NaN
// reaches the graphics library). Otherwise it returns true.
// Ends the program: never.
bool mean_and_sigma(const FeTables& tables, float& mean, float& sigma);

// A least-squares slope with its standard error and its significance
// t = slope / error (no t without an error above 0).
struct SlopeFit {
  bool has_slope = false;
  double slope = 0.0;
  bool has_error = false;
  double error = 0.0;
  bool has_t = false;
  double t = 0.0;
};

// The lines in use of one species, against the x value that member x_of picks
// (FeLine::width or FeLine::excitation). All sums in double.
//
//   mean   = sum(a) / n
//   sigma  = sqrt(sum((a - mean)^2) / n)          divisor n, as the pooled sigma,
//                                                  so that with one species in use
//                                                  both sigmas agree
//   slope  = Sxy / Sxx, Sxx = sum((x - xm)^2), Sxy = sum((x - xm)(a - mean))
//   error  = sqrt(sum(residual^2) / (n - 2) / Sxx) the standard error of an
//                                                  ordinary least-squares slope
//   slope_t = slope / error
//
// n 0: no mean. n 1, or all x values equal (Sxx 0): no slope. n 2: a slope
// through both points, but no error (two points leave no residual freedom).
//
// reduced_width is the same fit against the reduced width log10(W / lambda)
// (W in mA turned into angstrom, lambda in angstrom), the slope the
// microturbulence is judged by; it has no slope when a line in use has no
// width or no wavelength above 0.
struct SpeciesStatistics {
  int n = 0;
  double mean = 0.0;
  double sigma = 0.0;
  bool has_slope = false;
  double slope = 0.0;
  double x_mean = 0.0;  // the fitted line passes through (x_mean, mean)
  bool has_slope_error = false;
  double slope_error = 0.0;
  bool has_slope_t = false;
  double slope_t = 0.0;
  SlopeFit reduced_width;
  // trend_at
  // Returns: the fitted abundance at x (meaningful with has_slope only).
  // Ends the program: never.
  double trend_at(double x) const { return mean + slope * (x - x_mean); }
};

// The ionisation balance: the Fe II mean less the Fe I mean, with the error
// of that difference, the two means' errors sigma / sqrt(n) in quadrature.
// No difference without a line of each species in use; no error unless each
// species has at least two.
struct IonisationBalance {
  bool has_difference = false;
  double difference = 0.0;
  bool has_error = false;
  double error = 0.0;
};

// Ends the program: never.
IonisationBalance ionisation_balance(const SpeciesStatistics& fe1, const SpeciesStatistics& fe2);

// "Fe II - Fe I: 0.150 +- 0.031" (three decimals), "+- none" without an error,
// "Fe II - Fe I: none" without a difference.
// Ends the program: never.
std::string balance_line(const IonisationBalance& balance);

// Ends the program: never.
SpeciesStatistics species_statistics(const ConstFeTableView& table, float FeLine::*x_of);

// The line scripts read on standard error, e.g.
//   "Fe I: n 287, mean 7.512, sigma 0.101, slope -0.00123 +- 0.00041 per mA, t -3.00"
// mean and sigma with three decimals, slope and error with three significant
// digits, t with two decimals; "slope none" below two lines (or without x
// spread), "+- none" for two lines, "t none" without an error; "n 0, mean
// none, sigma none, slope none" with none in use. x_unit: "mA" or "eV". With
// with_reduced_width (the width plot) the line ends with
//   ", reduced-width slope 0.0512 +- 0.0213, t 2.40"
// Ends the program: never.
std::string statistics_line(std::string_view species_name, const SpeciesStatistics& stats,
                            std::string_view x_unit, bool with_reduced_width = false);

// The slope part of that line: "-0.00123<plus_minus>0.00041 per mA", with
// "none" for a missing error, or "none" alone without a slope.
// Ends the program: never.
std::string slope_text(const SpeciesStatistics& stats, std::string_view plus_minus,
                       std::string_view x_unit);

}  // namespace ironsift
