// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The geometric decisions of the surface, exact for every pair of doubles: the triangulation
// itself is CGAL's, with the same exact predicates; these are the ones our own code asks.
namespace dvt::detail {

// Sign of the orientation of (a, b, c) in plan: 1 counter-clockwise, -1 clockwise, 0 collinear.
int Orientation(double ax, double ay, double bx, double by, double cx, double cy);

// Whether the plan distance from a to b is greater than `length` (length >= 0): decided on the
// exact values, so an edge exactly `length` long is not longer.
bool LongerThan(double ax, double ay, double bx, double by, double length);

}  // namespace dvt::detail
