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
  std::vector<Vec3> points = s.control.size() >= 2 ? SplinePoints(s)
                                                   : FitPointCurve(fit, f.Point(12), f.Point(13));
  const bool closed = (f.Int(70) & 1) != 0 && s.control.size() < 2;   // a closed fit-point curve
  out.PolylineOut(out.Out(f, ctx), ctx.m, points, closed);
}

}  // namespace dvq::drawing
