// Clipping without a window: each species is clipped on its own, against its
// own centre and a robust scale, round after round, as clicking the lines
// would reject them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ironsift_state.h"

namespace ironsift {

// Below this many lines in use a species is not clipped: its centre and scale
// would rest on too little.
inline constexpr int kFewestLinesToClip = 5;

// One line rejected by clipping: in which round (from 1) and how far from its
// species' centre, in units of the species' scale in that round.
struct ClipRejection {
  const FeSpecies* species = nullptr;
  std::int32_t line_number = 0;
  int round = 0;
  double distance = 0.0;
};

// What clipping tells as it goes; any may be left empty.
struct ClipReports {
  // A line has been rejected (its flag is set already).
  std::function<void(const FeLine& line, const ClipRejection& rejection)> rejected;
  // A species has fewer than kFewestLinesToClip lines in use before the first
  // round: it is not clipped.
  std::function<void(const FeSpecies& species, int in_use)> not_clipped;
  // A round has left a species with fewer than kFewestLinesToClip lines in
  // use: it is not clipped further.
  std::function<void(const FeSpecies& species, int round, int in_use)> too_few_left;
};

struct ClipResult {
  int rounds = 0;                         // rounds that rejected something
  std::vector<ClipRejection> rejections;  // in the order rejected
};

// Clips Fe I and Fe II each against its own centre, never pooled:
//   - the residual of a line is its abundance less its species' trend: for
//     Fe I a straight line of abundance against the plot's x (member x_of:
//     FeLine::excitation or FeLine::width), so that a real trend is not trimmed
//     at its ends; its slope is the median of the slopes between every two
//     lines (Theil-Sen), which a few far lines at the ends cannot tilt as they
//     tilt a least-squares line. Fe II, which spans little in x, has no trend
//     (its residuals are the abundances);
//   - the centre of the residuals is their median; their scale the biweight
//     midvariance (the standard deviation for normal scatter, unmoved by gross
//     outliers); when more than half the residuals are equal that has no
//     value, and 1.2533 times the mean absolute deviation (the same for normal
//     scatter) takes its place; when that is 0 too, every line lies on the
//     centre and none is rejected;
//   - a line in use whose distance |residual - centre| / scale is above k is
//     rejected, with the flag a click sets (-1 Fe I, -2 Fe II).
// Rounds repeat until one rejects nothing (at most as many rounds as lines).
// Each round decides all its lines against the trend and centre of the lines
// in use at its start; the scale is the first round's, so that rounds do not
// shrink it by cutting the tails of genuine scatter. A species with fewer than
// kFewestLinesToClip lines in use is left alone. k must be above 0.
// Ends the program: never.
ClipResult sigma_clip(FeTables& tables, double k, float FeLine::*x_of,
                      const ClipReports& reports = {});

// "Fe II: 4 lines in use, not clipped".
// Ends the program: never.
std::string not_clipped_line(const FeSpecies& species, int in_use);

// "Fe I: clipping round 2 left 3 lines in use, fewer than 5: not clipped
// further", written as a warning (a K so small that it takes nearly every line
// does not pass without a word).
// Ends the program: never.
std::string too_few_left_text(const FeSpecies& species, int round, int in_use);

}  // namespace ironsift
