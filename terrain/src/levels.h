// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contour levels: the multiples of the interval, taken as decimals, so interval 0.1 gives
// the level 0.3 exactly as the double nearest to 0.3 (which is what a survey holds for 0.3),
// not 3 * 0.1 = 0.30000000000000004.
#include <cstdint>
#include <vector>

namespace dvt::detail {

struct Level {
  std::int64_t step = 0;  // level = step * interval
  double value = 0;
};

enum class LevelsResult { kOk, kTooMany };

// The levels from z_min to z_max inclusive, increasing; `interval` is positive and finite.
LevelsResult LevelsBetween(double interval, double z_min, double z_max, std::int64_t max_count,
                           std::vector<Level>& levels);

}  // namespace dvt::detail
