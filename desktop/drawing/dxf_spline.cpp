// SPDX-License-Identifier: GPL-3.0-or-later
// SPLINE: control points with knots (and weights when rational) where the entity has them,
// else its fit points with their end tangents.
#include <algorithm>
#include <vector>

#include "drawing/curves.h"
#include "drawing/entity_decoders.h"

namespace dvq::drawing {

void DrawSpline(const Fields& f, const Context& ctx, EntityOutput& out) {
  Spline s;
  s.degree = static_cast<int>(std::clamp<long long>(f.Int(71, 3), 1, 25));
  std::vector<Vec3> fit;
  for (TagCursor c(f); !c.Done();) {
    switch (c.Code()) {
      case 40: s.knots.push_back(c.Number()); break;
      case 41: s.weights.push_back(c.Number()); break;
      case 10: s.control.push_back(c.Point()); break;
      case 11: fit.push_back(c.Point()); break;
      default: c.Next(); break;
    }
  }
  if (s.control.size() >= 2) return out.PolylineOut(out.Out(f, ctx), ctx.m, SplinePoints(s), false);
  Vec3 start = f.Point(12), end = f.Point(13);
  if ((f.Int(70) & 1) && fit.size() > 2) {
    // A closed curve through the fit points runs on smoothly past the first one: back to it
    // with the same direction there at both ends.
    start = end = Sub(fit[1], fit.back());
    fit.push_back(fit.front());
  }
  out.PolylineOut(out.Out(f, ctx), ctx.m, FitPointCurve(fit, start, end), false);
}

}  // namespace dvq::drawing
