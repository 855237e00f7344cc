// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pattern lines of a hatch: families of parallel (dashed) lines cut to the hatched area, whose
// boundary rings bound it under the even-odd rule (a ring inside another is a hole, an island
// inside that is hatched again).
#include <cstddef>
#include <vector>

#include "drawing/scene.h"

namespace dvq::drawing {

// One family: lines at `angle` (radians) through `base` + k * `offset` for every integer k,
// each dashed from its own origin by `dashes` (> 0 a dash, < 0 a gap, 0 a dot; none: solid).
struct PatternLine {
  double angle = 0;
  Vec2 base, offset;
  std::vector<double> dashes;
};

// Appends the dashes of `lines` inside `rings` to `segments` (pairs of end points; a dot is a
// pair of equal points). False, with nothing appended, when that would take more than
// `max_segments` segments (a pattern too dense for the area).
bool PatternSegments(const std::vector<std::vector<Vec2>>& rings, const std::vector<PatternLine>& lines,
                     std::size_t max_segments, std::vector<Vec2>& segments);

}  // namespace dvq::drawing
