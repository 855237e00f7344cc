// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Curves as the drawing window needs them: points along arcs, B-splines and NURBS evaluated
// from control points, knots and weights, and smooth curves through fit points. Points come
// close enough to the curve that a view of the whole curve cannot tell them from it.
#include <vector>

#include "drawing/affine.h"

namespace dvq::drawing {

// Appends points of centre + u cos t + v sin t for t from t0 to t1 (the first one only when
// `with_start`), the chords within a ten-thousandth of the radius of the curve.
void AppendArcPoints(std::vector<Vec3>& out, Vec3 centre, Vec3 u, Vec3 v, double t0, double t1, bool with_start);

// The circle arc of a polyline segment from `a` to `c` with `bulge` (tan of a quarter of the
// sweep, positive counter-clockwise; not zero): centre (at the height of `a`), radius, the angle
// of `a` and the signed sweep.
struct BulgeArc {
  Vec3 centre;
  double radius = 0, start = 0, sweep = 0;
};
BulgeArc ArcOfBulge(Vec3 a, Vec3 c, double bulge);

// Appends the arc of a polyline segment from `a` to `c` with `bulge` (see ArcOfBulge), without
// `a`; a straight segment appends `c` only.
void AppendBulgePoints(std::vector<Vec3>& out, Vec3 a, Vec3 c, double bulge);

struct Spline {
  int degree = 3;
  std::vector<double> knots;     // control.size() + degree + 1 values, non-decreasing
  std::vector<Vec3> control;
  std::vector<double> weights;   // empty, or one positive weight per control point (NURBS)
};

// Points along the spline over its whole knot range. A spline whose knots do not fit its control
// points (too few, too many, decreasing) is drawn with clamped uniform knots; weights that are
// missing or not positive count as 1. At most `max_points` points.
std::vector<Vec3> SplinePoints(const Spline& s, std::size_t max_points = 100000);

// Points along the smooth (twice differentiable) cubic curve through `fit` in order, with the
// given start and end directions where they are not zero (else the curve ends without bending).
std::vector<Vec3> FitPointCurve(const std::vector<Vec3>& fit, Vec3 start_tangent, Vec3 end_tangent,
                                std::size_t max_points = 100000);

}  // namespace dvq::drawing
