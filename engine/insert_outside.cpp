// SPDX-License-Identifier: GPL-3.0-or-later
// Insertion of a point outside the hull: the visible hull faces and the cone of new tetrahedra.
#include "certify.hpp"
#include "face_table.hpp"
#include "insertion.hpp"
#include "predicates.hpp"

namespace dv {

namespace {

// Decisions that contradict each other (clouds whose coordinates differ by many orders of
// magnitude) can leave a hull link to no hull face; such a link is never followed: the search
// for visible faces passes it by, and nwthou then ends the insertion with kFaceMissing.
bool valid_boundary(const Mesh& m, idx j) { return j >= 1 && j <= m.numbf; }
bool valid_face(const Mesh& m, idx f) { return f >= 1 && f <= m.numfc && m.live(f); }

}  // namespace

void vbfac(const double* p, const double* midpt, Mesh& m, idx& visiblehead, idx& hiddenhead) {
  // The visible list, the hidden list and the work stack are all linked through field 7; a face
  // whose field 7 is not kUnlisted has been seen.
  idx stack = kNone;
  auto push_neighbours = [&](idx f) {
    const idx j = -m.fc(kApex2, f);
    if (!valid_boundary(m, j)) return;
    for (int k = 1; k <= 3; ++k) {
      const idx n = m.bf(k, j);
      if (!valid_face(m, n) || m.fc(kLink, n) != kUnlisted) continue;
      m.fc(kLink, n) = stack;
      stack = n;
    }
  };
  m.fc(kLink, visiblehead) = kListEnd;
  push_neighbours(visiblehead);
  while (stack != kNone) {
    const idx f = stack;
    stack = m.fc(kLink, f);
    // The robust run asks the face's own tetrahedron: its apex is strictly inside the hull, where
    // the rounded centroid of a thin first tetrahedron need not be.
    const double *a = m.point(m.fc(kV1, f)), *b = m.point(m.fc(kV2, f)), *c = m.point(m.fc(kV3, f));
    const int side = m.exact ? opside_exact(a, b, c, m.point(m.fc(kApex1, f)), p) : opside(a, b, c, midpt, p);
    if (m.certified && !side_certain(a, b, c, midpt, p, side)) decertify(m);
    if (side == kDInPlane) {
      // Undecided: stop with the visible faces found so far. The faces still on the stack are
      // put back out of every list, like the hidden ones, so that none of them is taken for a
      // visible face afterwards.
      m.fc(kLink, f) = kUnlisted;
      while (stack != kNone) {
        const idx g = stack;
        stack = m.fc(kLink, g);
        m.fc(kLink, g) = kUnlisted;
      }
      break;
    }
    if (side == kOpposite) {
      m.fc(kLink, f) = visiblehead;
      visiblehead = f;
      push_neighbours(f);
    } else {
      m.fc(kLink, f) = hiddenhead;
      hiddenhead = f;
    }
  }
  for (idx f = hiddenhead; f != kNone;) {
    const idx next = m.fc(kLink, f);
    m.fc(kLink, f) = kUnlisted;
    f = next;
  }
}

Err nwthou(idx i, Mesh& m, idx& hullface) {
  hullface = kNone;
  idx last = kNone;
  // 1. Visible face f = (a, b, c) -> interior face between the old tetrahedron and (a, b, c, i).
  // Across each edge, a new face (edge, i): a hull face where the neighbour is hidden, an
  // interior face where the neighbour is visible and not yet joined to i.
  for (idx f = m.qfront; f != kNone; f = m.fc(kLink, f)) {
    last = f;
    const idx v[3] = {m.fc(kV1, f), m.fc(kV2, f), m.fc(kV3, f)};
    const idx j = -m.fc(kApex2, f);
    if (!valid_boundary(m, j)) return kFaceMissing;
    m.fc(kApex2, f) = i;
    ++m.numtets;
    for (int k = 1; k <= 3; ++k) {
      const idx opp = v[k - 1];
      const idx x = v[k == 1 ? 1 : 0], y = v[k == 3 ? 1 : 2];  // the edge opposite opp
      const idx n = m.bf(k, j);
      if (!valid_face(m, n)) return kFaceMissing;
      const bool visible = m.fc(kLink, n) != kUnlisted;
      if (visible && m.fc(kApex2, n) == i) continue;  // already joined to i
      // The neighbour is a hull face not yet joined to i, whose record names f across the edge.
      if (!valid_boundary(m, -m.fc(kApex2, n))) return kFaceMissing;
      const int slot = boundary_slot(m, n, f);
      if (slot == 0) return kFaceMissing;
      idx r;
      if (Err err = availf(m, r)) return err;
      // The new face is a face of the tetrahedron (f, i), opposite f's vertex opp; the
      // link is kept in f's field-5 side, which that tetrahedron now occupies (likewise for a
      // visible neighbour, whose tetrahedron with i is made later).
      m.adj(f, kApex2, k) = r;
      if (!visible) {
        idx jn;
        if (Err err = take_boundary(m, jn)) return err;
        htins(m, r, x, y, i, opp, -jn);
        m.bf(slot, -m.fc(kApex2, n)) = r;
        m.bf(3, jn) = n;
        if (hullface == kNone) hullface = r;
      } else {
        htins(m, r, x, y, i, opp, m.fc(slot, n));
        m.adj(n, kApex2, slot) = r;
      }
    }
    release_boundary(m, j);
  }
  // 2. The visible faces are the test queue.
  m.qback = last;
  if (m.certified) {
    for (idx f = m.qfront; f != kNone; f = m.fc(kLink, f))
      link_tet(m, {f, m.adj(f, kApex2, 1), m.adj(f, kApex2, 2), m.adj(f, kApex2, 3)},
               {i, m.fc(kV1, f), m.fc(kV2, f), m.fc(kV3, f)});
  }

  // 3. Link the ring of new hull faces around the visible region. From hull face h = (u, w, i)
  // the next one across edge (u, i) is found by rotating around that edge through the
  // tetrahedra until a hull face is met.
  if (hullface == kNone) return kOk;
  idx h = hullface;
  int via = kV1;  // position in h of the vertex that forms the current edge with i
  for (idx guard = 0;; ++guard) {
    if (guard > m.numfc) return kFaceMissing;
    const idx u = m.fc(via, h);
    idx prev = m.fc(via == kV1 ? kV2 : kV1, h);
    idx x = m.fc(kApex1, h);
    // Tetrahedron (cur, side) holds u, i, prev and x; the next face around the edge is its face
    // (u, x, i), opposite prev.
    idx cur = h, g;
    int side = kApex1;
    for (idx turn = 0;; ++turn) {
      if (turn > m.numtets) return kFaceMissing;
      g = opposite_face(m, cur, side, prev);
      if (g == kNone) return kFaceMissing;
      if (m.hull(g)) break;
      const idx next = m.fc(kApex1, g) == prev ? m.fc(kApex2, g) : m.fc(kApex1, g);
      cur = g;
      side = m.side_of(g, next);
      prev = x;
      x = next;
    }
    if (!valid_boundary(m, -m.fc(kApex2, g))) return kFaceMissing;
    // Slot 2 names the neighbour across the edge through the first vertex, slot 1 the second.
    const int gu = vertex_position(m, g, u);
    m.bf(3 - via, -m.fc(kApex2, h)) = g;
    m.bf(3 - gu, -m.fc(kApex2, g)) = h;
    h = g;
    via = 3 - gu;  // the other edge of g through i
    if (h == hullface) break;
  }
  return kOk;
}

}  // namespace dv
