#include "sigma_clip.h"

#include <cmath>

#include "abundance_stats.h"

namespace ironsift {

int sigma_clip(FeTables& tables, double k,
               const std::function<void(const FeLine& line, const FeSpecies& species)>& rejected) {
  const int lines = tables.fe1.count + tables.fe2.count;
  int rounds = 0;
  for (int round = 0; round < lines; ++round) {
    float mean = 0.0f;
    float sigma = 0.0f;
    if (!mean_and_sigma(tables, mean, sigma)) break;
    const double limit = k * static_cast<double>(sigma);
    bool changed = false;
    for (const FeTableView& table : tables.views()) {
      for (FeLine& line : table.lines) {
        if (line.use_flag <= 0) continue;
        const double distance =
            std::fabs(static_cast<double>(line.abundance) - static_cast<double>(mean));
        if (!(distance > limit)) continue;
        line.use_flag = -table.species.in_use_flag;
        changed = true;
        if (rejected) rejected(line, table.species);
      }
    }
    if (!changed) break;
    ++rounds;
  }
  return rounds;
}

}  // namespace ironsift
