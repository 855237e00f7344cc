// SPDX-License-Identifier: GPL-3.0-or-later
// Insertion of a point inside the hull: inside a tetrahedron, on a face, on an edge.
#include "face_table.hpp"
#include "insertion.hpp"

namespace dv {

namespace {

// Third vertex of face record f besides u and v.
idx third_vertex(const Mesh& m, idx f, idx u, idx v) {
  return m.fc(kV1, f) + m.fc(kV2, f) + m.fc(kV3, f) - u - v;
}

// Slot (1..3) of the edge of sorted face (x, y, z) opposite vertex v.
int slot_opposite(idx x, idx y, idx z, idx v) {
  order3(x, y, z);
  return v == x ? 1 : v == y ? 2 : 3;
}

// Re-points the slot of hull face n that names face `from` to face `to`.
void repoint(Mesh& m, idx n, idx from, idx to) {
  const int k = boundary_slot(m, n, from);
  if (k != 0) m.bf(k, -m.fc(kApex2, n)) = to;
}

}  // namespace

Err nwthin(idx i, idx locface, idx locvert, Mesh& m) {
  const idx a = m.fc(kV1, locface), b = m.fc(kV2, locface), c = m.fc(kV3, locface);
  const idx d = m.fc(locvert, locface);
  m.qfront = m.qback = kNone;

  // The four outer faces of (a, b, c, d) now bound the tetrahedra through i.
  const idx abd = opposite_face(m, locface, locvert, c), acd = opposite_face(m, locface, locvert, b),
            bcd = opposite_face(m, locface, locvert, a);
  replace_apex(m, locface, d, i, i);
  const idx outer[3][2] = {{abd, c}, {acd, b}, {bcd, a}};  // face, vertex it loses
  for (const auto& [f, from] : outer) {
    if (f == kNone) return kFaceMissing;
    replace_apex(m, f, from, i, i);
  }

  idx r[6];
  for (idx& f : r)
    if (Err err = availf(m, f)) return err;
  // One new face through i and each edge of the tetrahedron, between the two tetrahedra that
  // share that edge: its fourth vertices are the two other corners.
  htins(m, r[0], a, b, i, c, d);
  htins(m, r[1], a, c, i, b, d);
  htins(m, r[2], a, d, i, b, c);
  htins(m, r[3], b, c, i, a, d);
  htins(m, r[4], b, d, i, a, c);
  htins(m, r[5], c, d, i, a, b);
  m.numtets += 3;
  if (m.certified) {
    link_tet(m, {locface, r[0], r[1], r[3]}, {i, c, b, a});
    link_tet(m, {abd, r[0], r[2], r[4]}, {i, d, b, a});
    link_tet(m, {acd, r[1], r[2], r[5]}, {i, d, c, a});
    link_tet(m, {bcd, r[3], r[4], r[5]}, {i, d, c, b});
  }
  return kOk;
}

Err nwthfc(idx i, idx locface, Mesh& m) {
  const idx F = locface;
  const idx a = m.fc(kV1, F), b = m.fc(kV2, F), c = m.fc(kV3, F);
  const idx s = m.fc(kApex1, F), t = m.fc(kApex2, F);
  m.qfront = m.qback = kNone;

  // Tetrahedron (a, b, c, d) -> (a, b, d, i), (b, c, d, i), (c, a, d, i); the new faces
  // (x, d, i) lie between (x, y, d, i) and (x, z, d, i). Per apex: the outer faces (a, b, d),
  // (b, c, d), (c, a, d) and the new faces (a, d, i), (b, d, i), (c, d, i).
  const idx edges[3][3] = {{a, b, c}, {b, c, a}, {c, a, b}};
  idx outer[2][3] = {}, inner[2][3] = {};
  const idx apexes[2] = {s, t};
  for (int n = 0; n < 2 && apexes[n] > 0; ++n)
    for (int e = 0; e < 3; ++e) outer[n][e] = opposite_face(m, F, kApex1 + n, edges[e][2]);
  for (int n = 0; n < 2; ++n) {
    const idx d = apexes[n];
    if (d <= 0) break;  // hull face: no second tetrahedron
    m.numtets += 2;
    for (int e = 0; e < 3; ++e) {
      const auto& [x, y, z] = edges[e];
      idx& r = inner[n][e];
      if (Err err = availf(m, r)) return err;
      htins(m, r, x, d, i, y, z);
      if (outer[n][e] == kNone) return kFaceMissing;
      replace_apex(m, outer[n][e], z, i, i);
    }
  }

  idx r1, r2;
  if (Err err = availf(m, r1)) return err;
  if (Err err = availf(m, r2)) return err;
  htdel(m, F);
  htins(m, F, a, b, i, s, t);
  htins(m, r1, a, c, i, s, t);
  htins(m, r2, b, c, i, s, t);
  if (m.certified) {
    for (int n = 0; n < 2 && apexes[n] > 0; ++n) {
      const idx d = apexes[n], ra = inner[n][0], rb = inner[n][1], rc = inner[n][2];
      link_tet(m, {F, ra, rb, outer[n][0]}, {d, b, a, i});
      link_tet(m, {r2, rb, rc, outer[n][1]}, {d, c, b, i});
      link_tet(m, {r1, ra, rc, outer[n][2]}, {d, c, a, i});
    }
  }
  if (t > 0) return kOk;

  // Hull face (a, b, c) -> hull faces F = (a, b, i), r1 = (a, c, i), r2 = (b, c, i).
  const idx jf = -t;
  if (jf < 1 || jf > m.numbf) return kFaceMissing;   // left without its record by contradicting decisions
  const idx n_bc = m.bf(1, jf), n_ac = m.bf(2, jf), n_ab = m.bf(3, jf);
  idx j1, j2;
  if (Err err = take_boundary(m, j1)) return err;
  if (Err err = take_boundary(m, j2)) return err;
  m.fc(kApex2, r1) = -j1;
  m.fc(kApex2, r2) = -j2;
  m.bf(1, jf) = r2, m.bf(2, jf) = r1, m.bf(3, jf) = n_ab;
  m.bf(1, j1) = r2, m.bf(2, j1) = F, m.bf(3, j1) = n_ac;
  m.bf(1, j2) = r1, m.bf(2, j2) = F, m.bf(3, j2) = n_bc;
  repoint(m, n_ac, F, r1);
  repoint(m, n_bc, F, r2);
  return kOk;
}

Err nwthed(idx i, idx locface, idx edge, Mesh& m) {
  idx a, b, c;  // edge (a, b), a < b, and the third vertex c of locface
  if (edge == 1) {
    a = m.fc(kV1, locface), b = m.fc(kV2, locface), c = m.fc(kV3, locface);
  } else if (edge == 2) {
    a = m.fc(kV2, locface), b = m.fc(kV3, locface), c = m.fc(kV1, locface);
  } else {
    a = m.fc(kV1, locface), b = m.fc(kV3, locface), c = m.fc(kV2, locface);
  }
  m.qfront = m.qback = kNone;

  // 1. The faces around the edge in rotational order, listed in field 1 of the unused records
  // after numfc (which become the new records below).
  const idx base = m.numfc;
  idx k = 0;
  auto list = [&](idx pos) -> idx& { return m.fc(kV1, base + pos); };
  auto add = [&](idx f) -> bool {
    if (base + k >= m.fcmax) return false;
    list(++k) = f;
    return true;
  };
  // Rotates from locface through its tetrahedron on `side` until the edge is closed (true) or a
  // hull face ends it (false). Tetrahedron (cur, side) holds a, b, prev and apex; the next face is
  // its face (a, b, apex), opposite prev.
  auto rotate = [&](int side, Err& err) -> bool {
    idx prev = c, cur = locface, apex = m.fc(side, locface);
    while (apex != c) {
      const idx g = opposite_face(m, cur, side, prev);
      if (g == kNone) return err = kFaceMissing, false;
      if (!add(g)) return err = kFaceArrayFull, false;
      if (m.hull(g)) return false;
      const idx next = m.fc(kApex1, g) == prev ? m.fc(kApex2, g) : m.fc(kApex1, g);
      cur = g;
      side = m.side_of(g, next);
      prev = apex;
      apex = next;
    }
    return true;
  };
  if (!add(locface)) return kFaceArrayFull;
  Err err = kOk;
  const bool closed = rotate(kApex1, err);
  if (err) return err;
  if (!closed && !m.hull(locface)) {
    for (idx lo = 1, hi = k; lo < hi; ++lo, --hi) i_swap(list(lo), list(hi));
    rotate(kApex2, err);
    if (err) return err;
  }
  // A certified run keeps the faces of the list to find the outer faces through their links
  // below; an edge with more faces around it than that hands the lookups over to the table.
  constexpr idx kKept = 64;
  idx kept[kKept + 1];
  if (k > kKept) decertify(m);
  for (idx p = 1; p <= k && m.certified; ++p) kept[p] = list(p);

  // 2-3. Face (a, b, e) -> (a, e, i) in its own record and (b, e, i) in record base + m; both
  // keep the pair of fourth vertices.
  m.numfc = base + k;
  m.numtets += closed ? k : k - 1;
  const idx first = list(1), last = list(k);
  for (idx p = 1; p <= k; ++p) {
    const idx f = list(p);
    const idx e = third_vertex(m, f, a, b);
    const idx s = m.fc(kApex1, f), t = m.fc(kApex2, f);
    htdel(m, f);
    htins(m, f, a, e, i, s, t);
    htins(m, base + p, b, e, i, s, t);
  }

  // 4. Tetrahedron (a, b, e, e') -> (a, e, e', i) and (b, e, e', i), separated by (e, e', i).
  const idx ntets = closed ? k : k - 1;
  for (idx p = 1; p <= ntets; ++p) {
    const idx next = base + (p == k ? 1 : p + 1);
    const idx e = third_vertex(m, base + p, b, i), e2 = third_vertex(m, next, b, i);
    // In a certified run the old tetrahedron (a, b, e, e') is still linked from the record that
    // held (a, b, e), on its side with apex e' (positions as in (a, b, e)).
    idx hint_a = kNone, hint_b = kNone;
    if (m.certified) {
      const idx f = kept[p];
      const int side = m.side_of(f, e2);
      idx x = a, y = b, z = e;
      order3(x, y, z);
      hint_a = m.adj(f, side, b == y ? 2 : b == x ? 1 : 3);  // (a, e, e'), opposite b
      hint_b = m.adj(f, side, a == x ? 1 : 2);                // (b, e, e'), opposite a (a < b)
    }
    idx r;
    if ((err = availf(m, r))) return err;
    htins(m, r, e, e2, i, a, b);
    const idx outer_a = find_face(m, hint_a, a, e, e2);
    if (outer_a == kNone) return kFaceMissing;
    replace_apex(m, outer_a, b, i, i);
    const idx outer_b = find_face(m, hint_b, b, e, e2);
    if (outer_b == kNone) return kFaceMissing;
    replace_apex(m, outer_b, a, i, i);
    if (m.certified) {
      link_tet(m, {kept[p], kept[p == k ? 1 : p + 1], r, outer_a}, {e2, e, a, i});
      link_tet(m, {base + p, next, r, outer_b}, {e2, e, b, i});
    }
  }
  if (closed) return kOk;

  // 6. The two hull faces on the edge, H = (a, b, e) at each end, were split into A = (a, e, i)
  // (old record, old boundary record) and B = (b, e, i) (new record, new boundary record).
  struct End {
    idx A, B, e, ja, jb, n_ae, n_be;
  };
  End ends[2] = {{first, base + 1, 0, 0, 0, 0, 0}, {last, base + k, 0, 0, 0, 0, 0}};
  for (End& h : ends) {
    h.e = third_vertex(m, h.B, b, i);
    h.ja = -m.fc(kApex2, h.A);
    // The rotation ended at a face that contradicting decisions left without a boundary record.
    if (h.ja < 1 || h.ja > m.numbf) return kFaceMissing;
    h.n_be = m.bf(slot_opposite(a, b, h.e, a), h.ja);  // old neighbour across (b, e)
    h.n_ae = m.bf(slot_opposite(a, b, h.e, b), h.ja);  // old neighbour across (a, e)
  }
  for (End& h : ends) {
    if ((err = take_boundary(m, h.jb))) return err;
    m.fc(kApex2, h.B) = -h.jb;
  }
  for (int s = 0; s < 2; ++s) {
    const End& h = ends[s];
    const End& o = ends[1 - s];
    m.bf(slot_opposite(a, h.e, i, a), h.ja) = h.B;  // across (e, i)
    m.bf(slot_opposite(a, h.e, i, h.e), h.ja) = o.A;  // across (a, i)
    m.bf(3, h.ja) = h.n_ae;                          // across (a, e)
    m.bf(slot_opposite(b, h.e, i, b), h.jb) = h.A;
    m.bf(slot_opposite(b, h.e, i, h.e), h.jb) = o.B;
    m.bf(3, h.jb) = h.n_be;
    repoint(m, h.n_be, h.A, h.B);
  }
  return kOk;
}

}  // namespace dv
