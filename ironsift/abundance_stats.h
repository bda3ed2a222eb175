// The statistics of the abundance plots: the pooled mean abundance and its
// standard deviation over the Fe lines in use, and per species the mean, the
// standard deviation and the least-squares trend of abundance against the
// plot's x axis.
#pragma once

#include <string>
#include <string_view>

#include "ironsift_state.h"

namespace ironsift {

// mean_and_sigma
//   Pools the Fe I and then the Fe II lines whose use flag is above 0, each with
// the same weight. Sums are carried in double; the standard deviation divides
// by n, the number of lines in use (not n - 1). Only the two results are
// rounded to 32 bits.
//
// With no line in use there is no mean: the function returns false and sets
// both results to 0 (the plots then draw no mean or 2-sigma lines, so no NaN
// reaches the graphics library). Otherwise it returns true.
// Ends the program: never.
bool mean_and_sigma(const FeTables& tables, float& mean, float& sigma);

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
//
// n 0: no mean. n 1, or all x values equal (Sxx 0): no slope. n 2: a slope
// through both points, but no error (two points leave no residual freedom).
struct SpeciesStatistics {
  int n = 0;
  double mean = 0.0;
  double sigma = 0.0;
  bool has_slope = false;
  double slope = 0.0;
  double x_mean = 0.0;  // the fitted line passes through (x_mean, mean)
  bool has_slope_error = false;
  double slope_error = 0.0;
  // The fitted abundance at x (has_slope only).
  double trend_at(double x) const { return mean + slope * (x - x_mean); }
};

// species_statistics
// Returns: the statistics above of one species' lines in use.
// Ends the program: never.
SpeciesStatistics species_statistics(const ConstFeTableView& table, float FeLine::* x_of);

// statistics_line
// Returns: the line scripts read on standard error, e.g.
//   "Fe I: n 287, mean 7.512, sigma 0.101, slope -0.00123 +- 0.00041 per mA"
// mean and sigma with three decimals, slope and error with three significant
// digits; "slope none" below two lines (or without x spread), "+- none" for
// two lines; "n 0, mean none, sigma none, slope none" with none in use.
// x_unit: "mA" or "eV".
// Ends the program: never.
std::string statistics_line(std::string_view species_name, const SpeciesStatistics& stats,
                            std::string_view x_unit);

// slope_text
// Returns: the slope part of that line: "-0.00123<plus_minus>0.00041 per mA",
//   with "none" for a missing error, or "none" alone without a slope.
// Ends the program: never.
std::string slope_text(const SpeciesStatistics& stats, std::string_view plus_minus,
                       std::string_view x_unit);

}  // namespace ironsift
