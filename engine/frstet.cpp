// SPDX-License-Identifier: GPL-3.0-or-later
#include "frstet.hpp"

#include "face_table.hpp"
#include "predicates.hpp"

namespace dv {

Err frstet(idx numpts, const double* vcl, idx* vm, bool exact, idx* exchanged) {
  if (numpts < 2) return kCollinear;
  const double* p1 = vcl + 3 * vm[1];
  const double* p2 = vcl + 3 * vm[2];
  if (coincide(p1, p2)) return kDuplicatePoint;

  const Vec d = sub(p2, p1);
  const double s12 = amax(size(p1), size(p2));
  idx t = 0;
  Vec n{};
  double s = 0;
  for (idx k = 3; k <= numpts; ++k) {
    const double* q = vcl + 3 * vm[k];
    s = amax(s12, size(q));
    n = cross(d, sub(q, p1));
    // The cross product grows with the distance of q from the line through p1 and p2; the bound
    // scales with the largest coordinate size seen, so the test does not depend on the units of
    // the data.
    if (amax(amax(std::fabs(n.x), std::fabs(n.y)), std::fabs(n.z)) > kLineBound * s) {
      t = k;
      break;
    }
  }
  if (t == 0) return kCollinear;

  idx u = 0;
  for (idx k = t + 1; k <= numpts; ++k) {
    const double* r = vcl + 3 * vm[k];
    const double s4 = amax(s, size(r));
    // With exact, a point that passes the floating-point test but is exactly in the plane
    // (orient_sign 0) is still skipped.
    if (std::fabs(dot(n, sub(r, p1))) > kPlaneBound * s4 &&
        (!exact || orient_sign(p1, p2, vcl + 3 * vm[t], r) != 0)) {
      u = k;
      break;
    }
  }
  if (u == 0) return kCoplanar;

  if (exchanged) exchanged[0] = t, exchanged[1] = u;
  // Since u > t >= 3, u is at least 4; each exchange is done only when the point is not already in
  // place.
  if (t > 3) i_swap(vm[3], vm[t]);
  if (u > 4) i_swap(vm[4], vm[u]);
  return kOk;
}

}  // namespace dv
