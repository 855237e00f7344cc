// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 2-D polylines as a CAD program shows them: straight and arc (bulged) segments, and segments
// with a width as filled bands whose straight neighbours meet in a mitre.
#include <vector>

#include "drawing/entity_output.h"

namespace dvq::drawing {

struct PolyVertex {
  Vec3 p;
  double bulge = 0;   // tan of a quarter of the sweep of the segment that starts here
  double start_width = 0, end_width = 0;   // of that segment
};

// Draws the polyline through `v` (object coordinates placed by `m`), closed back to the first
// vertex when `closed`.
void DrawPolyline2d(EntityOutput& out, Batch& b, const Affine& m, const std::vector<PolyVertex>& v, bool closed);

}  // namespace dvq::drawing
