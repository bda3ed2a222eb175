// Clipping without a window: the lines whose abundance lies too far from the
// pooled mean are rejected, round after round, as clicking them would.
#pragma once

#include <functional>

#include "ironsift_state.h"

namespace ironsift {

// sigma_clip
//   Rejects every line in use whose abundance lies farther than k times sigma
// from the pooled mean (the mean and sigma the plot's lines show, both as
// 32-bit reals; the distance is compared in double), then recomputes and
// repeats until a round rejects nothing, at most as many rounds as lines. A
// round decides all its lines against the same mean and sigma; it goes
// through Fe I and then Fe II in table order, and sets the flags a click sets
// (-1 Fe I, -2 Fe II). rejected is called for each line it rejects. Returns
// the number of rounds that rejected something. k must be above 0.
// Ends the program: never.
int sigma_clip(FeTables& tables, double k,
               const std::function<void(const FeLine& line, const FeSpecies& species)>& rejected);

}  // namespace ironsift
