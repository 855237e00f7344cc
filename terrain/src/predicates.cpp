// SPDX-License-Identifier: GPL-3.0-or-later
#include "predicates.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Mpzf.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace dvt::detail {

namespace {
using K = CGAL::Exact_predicates_inexact_constructions_kernel;

// Relative error bound of dx*dx + dy*dy (each difference, square and the sum rounded once) and
// of length*length, with room to spare: beyond it the floating-point comparison is certain.
constexpr double kDistanceErrorBound = 8 * std::numeric_limits<double>::epsilon();
// Below this the products may lose precision to underflow: decide exactly.
constexpr double kUnderflowGuard = 1e-280;
}  // namespace

int Orientation(double ax, double ay, double bx, double by, double cx, double cy) {
  switch (CGAL::orientation(K::Point_2(ax, ay), K::Point_2(bx, by), K::Point_2(cx, cy))) {
    case CGAL::LEFT_TURN: return 1;
    case CGAL::RIGHT_TURN: return -1;
    default: return 0;
  }
}

bool LongerThan(double ax, double ay, double bx, double by, double length) {
  const double dx = bx - ax, dy = by - ay;
  const double d2 = dx * dx + dy * dy, l2 = length * length;
  const double scale = std::max(d2, l2);
  if (std::isfinite(scale) && scale > kUnderflowGuard && std::abs(d2 - l2) > kDistanceErrorBound * scale)
    return d2 > l2;
  // Close call (or out of range): exact sums and products of the doubles themselves.
  const CGAL::Mpzf ex = CGAL::Mpzf(bx) - CGAL::Mpzf(ax), ey = CGAL::Mpzf(by) - CGAL::Mpzf(ay);
  const CGAL::Mpzf l(length);
  return ex * ex + ey * ey > l * l;
}

}  // namespace dvt::detail
