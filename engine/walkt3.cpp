// SPDX-License-Identifier: GPL-3.0-or-later
#include "walkt3.hpp"

#include "face_table.hpp"
#include "predicates.hpp"

namespace dv {

namespace {

// Edge code (1, 2, 3) of edge (u, v) in face record f.
idx edge_code(const Mesh& m, idx f, idx u, idx v) {
  if (u > v) i_swap(u, v);
  if (m.fc(kV1, f) != u) return 2;
  return m.fc(kV2, f) == v ? 1 : 3;
}

// The walk, once with the tolerance-band test and once with the exact one (robust run).
template <bool Exact>
Err walk_with(const double* p, Mesh& m, idx& locface, idx& locvert) {
  idx steps = 0;
  const double sp = size(p);
  for (;;) {
    const idx* r = m.rec(locface);
    const idx q4 = r[locvert];
    if (q4 <= 0) {  // no tetrahedron on this side: p lies beyond this hull face
      locvert = kLocOutside;
      return kOk;
    }
    if (++steps > m.numtets) return kWalkLost;
    const idx q1 = r[kV1], q2 = r[kV2], q3 = r[kV3];
    if (m.certified) {
      // The next face is one of the three linked ones: start loading them while the
      // coordinates are computed.
      for (int k = 1; k <= 3; ++k) __builtin_prefetch(m.rec(r[adjacent_slot(locvert, k)]));
    }
    double bary[4];
    const double *p1 = m.vert(q1), *p2 = m.vert(q2), *p3 = m.vert(q3), *p4 = m.vert(q4);
    if ((Exact ? baryth_exact(p1, p2, p3, p4, p, bary)
               : baryth_sized(p1, p2, p3, p4, p, {p1[3], p2[3], p3[3], p4[3], sp}, bary)) == kFlat)
      return kDegenerateTet;
    if (bary[0] > 0 && bary[1] > 0 && bary[2] > 0 && bary[3] > 0) return kOk;

    // Step across the face opposite the first negative coordinate, in the order 4, 1, 2, 3.
    if (bary[3] < 0) {
      locvert = 9 - locvert;
      continue;
    }
    // Otherwise through the face opposite q1, q2 or q3 (made of the other two and q4).
    const int k = bary[0] < 0 ? 1 : bary[1] < 0 ? 2 : bary[2] < 0 ? 3 : 0;
    if (k != 0) {
      const idx opp = k == 1 ? q1 : k == 2 ? q2 : q3;
      const idx g = find_face(m, m.adj(locface, locvert, k), k == 1 ? q2 : q1, k == 3 ? q2 : q3, q4);
      if (g == kNone) return kFaceMissing;
      locface = g;
      locvert = m.fc(kApex1, g) == opp ? kApex2 : kApex1;
      continue;
    }

    // No coordinate negative, some exactly zero: p is on the boundary of the tetrahedron.
    const bool z1 = bary[0] == 0.0, z2 = bary[1] == 0.0, z3 = bary[2] == 0.0, z4 = bary[3] == 0.0;
    const int zeros = z1 + z2 + z3 + z4;
    if (zeros == 1) {  // interior of the face opposite the zero coordinate
      if (!z4) {
        const idx g = opposite_face(m, locface, locvert, z1 ? q1 : z2 ? q2 : q3);
        if (g == kNone) return kFaceMissing;
        locface = g;
      }
      locvert = kLocInFace;
      return kOk;
    }
    if (zeros == 2) {  // interior of an edge
      if (z4) {
        locvert = z3 ? 1 : z1 ? 2 : 3;
        return kOk;
      }
      idx g, u2;
      if (z1 && z2) {
        g = opposite_face(m, locface, locvert, q2), u2 = q3;  // (q1, q3, q4)
      } else if (z2 && z3) {
        g = opposite_face(m, locface, locvert, q3), u2 = q1;  // (q1, q2, q4)
      } else {
        g = opposite_face(m, locface, locvert, q3), u2 = q2;
      }
      if (g == kNone) return kFaceMissing;
      locface = g;
      locvert = edge_code(m, g, u2, q4);
      return kOk;
    }
    if (zeros == 3) {  // on a vertex
      if (!z1) {
        locvert = -1;
      } else if (!z2) {
        locvert = -2;
      } else if (!z3) {
        locvert = -3;
      } else {
        const idx g = opposite_face(m, locface, locvert, q3);  // (q1, q2, q4)
        if (g == kNone) return kFaceMissing;
        locface = g;
        locvert = -vertex_position(m, g, q4);
      }
      return kOk;
    }
    return kDegenerateTet;  // four zeros: the tetrahedron is too thin to place p
  }
}

}  // namespace

Err walkt3(const double* p, Mesh& m, idx& locface, idx& locvert) {
  return m.exact ? walk_with<true>(p, m, locface, locvert) : walk_with<false>(p, m, locface, locvert);
}

}  // namespace dv
