// SPDX-License-Identifier: GPL-3.0-or-later
#include "swapes.hpp"

#include "certify.hpp"
#include "face_table.hpp"
#include "predicates.hpp"

namespace dv {

namespace {

// Removes face g from the table and frees its record, at once when it waits in no list,
// otherwise when it leaves the queue.
void discard(Mesh& m, idx g) {
  htdel(m, g);
  if (m.fc(kLink, g) < 0)
    release_face(m, g);
  else
    m.fc(kV2, g) = kDeletedInQueue;
}

// Re-inserts record f as face (a, b, c | d, e).
void reinsert(Mesh& m, idx f, idx a, idx b, idx c, idx d, idx e) {
  htdel(m, f);
  htins(m, f, a, b, c, d, e);
}

struct Update {
  idx a, b, c, from, to;
};

// Where a certified run finds an outer face: link k of tetrahedron (f, side).
struct Near {
  idx f;
  int side, k;
};

// Records of the outer faces u[k]: through the adjacency links in a certified run, else from the
// table (the chain walks interleaved so that their memory accesses overlap).
template <int N>
void find_outer(Mesh& m, const Update (&u)[N], const Near (&near)[N], idx (&f)[N]) {
  if (m.certified) {
    for (int k = 0; k < N; ++k) f[k] = find_face(m, m.adj(near[k].f, near[k].side, near[k].k), u[k].a, u[k].b, u[k].c);
  }
  if (!m.certified) {
    idx keys[N][3];
    for (int k = 0; k < N; ++k) keys[k][0] = u[k].a, keys[k][1] = u[k].b, keys[k][2] = u[k].c;
    htsrc_many(m, keys, f);
  }
}

// updatf for each of the outer faces, in order, once all have been found.
template <int N>
Err update_all(Mesh& m, const Update (&u)[N], const idx (&f)[N], idx i) {
  for (int k = 0; k < N; ++k)
    if (f[k] == kNone) return kFaceMissing;
  for (int k = 0; k < N; ++k) replace_apex(m, f[k], u[k].from, u[k].to, i);
  return kOk;
}

// 2-3 flip. Tetrahedra abcd and abce, whose common face abc is crossed by segment d-e in its
// interior, are replaced by abde, acde and bcde around the new edge d-e:
//
//        d                 d
//      / | .             / | .
//     a--b--c    ->     a  |  c     faces ade, bde, cde replace abc
//      . | /             . | /
//        e                 e        (b lies between, off the drawing)
//
// Record f (a < b < c, d in field 4, e in field 5) becomes ade; two new records hold bde and cde.
Err flip23(Mesh& m, idx f, idx a, idx b, idx c, idx d, idx e, idx i) {
  const Update u[] = {{a, b, d, c, e}, {a, c, d, b, e}, {b, c, d, a, e},
                      {a, b, e, c, d}, {a, c, e, b, d}, {b, c, e, a, d}};
  const Near near[] = {{f, kApex1, 3}, {f, kApex1, 2}, {f, kApex1, 1},
                       {f, kApex2, 3}, {f, kApex2, 2}, {f, kApex2, 1}};
  idx o[6];  // abd, acd, bcd, abe, ace, bce
  find_outer(m, u, near, o);
  if (Err err = update_all(m, u, o, i)) return err;
  reinsert(m, f, a, d, e, b, c);
  idx r1, r2;
  if (Err err = availf(m, r1)) return err;
  htins(m, r1, b, d, e, a, c);
  if (Err err = availf(m, r2)) return err;
  htins(m, r2, c, d, e, a, b);
  ++m.numtets;
  if (m.certified) {
    link_tet(m, {f, r1, o[3], o[0]}, {b, a, d, e});   // abde
    link_tet(m, {f, r2, o[4], o[1]}, {c, a, d, e});   // acde
    link_tet(m, {r1, r2, o[5], o[2]}, {c, b, d, e});  // bcde
  }
  return kOk;
}

// 3-2 flip. The three tetrahedra abcd, abce and abde around edge a-b are replaced by acde and
// bcde, separated by the new face cde in record f; the faces abd (g) and abe (h) disappear.
// WARNING: the caller has checked that abd has e as a fourth vertex, i.e. that exactly three
// tetrahedra share edge a-b. d is in field 4 of f, e in field 5.
Err flip32(Mesh& m, idx f, idx g, idx a, idx b, idx c, idx d, idx e, idx i) {
  const int ge = m.side_of(g, e);
  const idx *rf = m.rec(f), *rg = m.rec(g);
  const int fa = position(rf, a), fb = position(rf, b), ga = position(rg, a), gb = position(rg, b);
  const Update u[] = {{a, c, d, b, e}, {a, c, e, b, d}, {a, d, e, b, c},
                      {b, c, d, a, e}, {b, c, e, a, d}, {b, d, e, a, c}};
  const Near near[] = {{f, kApex1, fb}, {f, kApex2, fb}, {g, ge, gb}, {f, kApex1, fa}, {f, kApex2, fa}, {g, ge, ga}};
  idx o[6];  // acd, ace, ade, bcd, bce, bde
  find_outer(m, u, near, o);
  const idx abe = m.adj(f, kApex2, 6 - fa - fb);
  if (Err err = update_all(m, u, o, i)) return err;
  reinsert(m, f, c, d, e, a, b);
  discard(m, g);
  const idx h = find_face(m, abe, a, b, e);
  if (h == kNone) return kFaceMissing;
  discard(m, h);
  --m.numtets;
  if (m.certified) {
    link_tet(m, {f, o[2], o[1], o[0]}, {a, c, d, e});  // acde
    link_tet(m, {f, o[5], o[4], o[3]}, {b, c, d, e});  // bcde
  }
  return kOk;
}

// 2-2 flip on the hull. Tetrahedra abcd and abce share the hull edge a-b, and their faces abd
// (g1) and abe (g2) are coplanar hull faces. The pair becomes acde and bcde: f becomes cde, and
// the hull faces become ade (g1) and bde (g2), neighbours across d-e.
Err flip22(Mesh& m, idx f, idx g1, idx g2, idx a, idx b, idx c, idx d, idx e, idx i) {
  const idx j1 = -m.fc(kApex2, g1), j2 = -m.fc(kApex2, g2);
  // Contradicting decisions can leave a face here whose boundary record is gone.
  if (j1 < 1 || j1 > m.numbf || j2 < 1 || j2 > m.numbf) return kFaceMissing;
  const int sd = m.side_of(f, d), se = m.side_of(f, e);
  const int fa = position(m.rec(f), a), fb = position(m.rec(f), b);
  const Update u[] = {{a, c, d, b, e}, {a, c, e, b, d}, {b, c, d, a, e}, {b, c, e, a, d}};
  const Near near[] = {{f, sd, fb}, {f, se, fb}, {f, sd, fa}, {f, se, fa}};
  idx o[4];  // acd, ace, bcd, bce
  find_outer(m, u, near, o);
  if (Err err = update_all(m, u, o, i)) return err;
  // Old neighbours: abd across ad and bd, abe across ae and be.
  auto across = [&](idx g, idx j, idx opposite) { return m.bf(vertex_position(m, g, opposite), j); };
  const idx n_ad = across(g1, j1, b), n_bd = across(g1, j1, a);
  const idx n_ae = across(g2, j2, b), n_be = across(g2, j2, a);
  reinsert(m, f, c, d, e, a, b);
  reinsert(m, g1, a, d, e, c, -j1);
  reinsert(m, g2, b, d, e, c, -j2);
  m.bf(vertex_position(m, g1, a), j1) = g2;  // across de
  m.bf(vertex_position(m, g1, e), j1) = n_ad;
  m.bf(vertex_position(m, g1, d), j1) = n_ae;
  m.bf(vertex_position(m, g2, b), j2) = g1;
  m.bf(vertex_position(m, g2, e), j2) = n_bd;
  m.bf(vertex_position(m, g2, d), j2) = n_be;
  if (int k = boundary_slot(m, n_ae, g2)) m.bf(k, -m.fc(kApex2, n_ae)) = g1;
  if (int k = boundary_slot(m, n_bd, g1)) m.bf(k, -m.fc(kApex2, n_bd)) = g2;
  if (m.certified) {
    link_tet(m, {f, g1, o[1], o[0]}, {a, c, d, e});  // acde
    link_tet(m, {f, g2, o[3], o[2]}, {b, c, d, e});  // bcde
  }
  return kOk;
}

// 4-4 flip. The four tetrahedra abcd, abce, abdx, abex around edge a-b (d-e passes through a-b)
// become acde, bcde, adex, bdex around the new edge d-e: f (abc) becomes cde, the face abx
// becomes dex, g1 (abd) becomes ade and g2 (abe) becomes bde.
Err flip44(Mesh& m, idx f, idx g1, idx g2, idx a, idx b, idx c, idx d, idx e, idx x, idx i) {
  const int sd = m.side_of(f, d), se = m.side_of(f, e), x1 = m.side_of(g1, x), x2 = m.side_of(g2, x);
  const idx *rf = m.rec(f), *r1 = m.rec(g1), *r2 = m.rec(g2);
  const int fa = position(rf, a), fb = position(rf, b), g1a = position(r1, a), g1b = position(r1, b),
            g2a = position(r2, a), g2b = position(r2, b);
  const Update u[] = {{a, c, d, b, e}, {a, c, e, b, d}, {b, c, d, a, e}, {b, c, e, a, d},
                      {a, d, x, b, e}, {a, e, x, b, d}, {b, d, x, a, e}, {b, e, x, a, d}};
  const Near near[] = {{f, sd, fb}, {f, se, fb}, {f, sd, fa}, {f, se, fa},
                       {g1, x1, g1b}, {g2, x2, g2b}, {g1, x1, g1a}, {g2, x2, g2a}};
  idx o[8];  // acd, ace, bcd, bce, adx, aex, bdx, bex
  find_outer(m, u, near, o);
  const idx abx = m.adj(g1, x1, 6 - g1a - g1b);
  if (Err err = update_all(m, u, o, i)) return err;
  reinsert(m, f, c, d, e, a, b);
  idx k = find_face(m, abx, a, b, x);
  if (k == kNone) return kFaceMissing;
  htdel(m, k);
  if (m.fc(kLink, k) >= 0) {  // still queued: leave the record there, deleted
    m.fc(kV2, k) = kDeletedInQueue;
    if (Err err = availf(m, k)) return err;
  }
  htins(m, k, d, e, x, a, b);
  const idx link1 = m.fc(kLink, g1), link2 = m.fc(kLink, g2);
  reinsert(m, g1, a, d, e, c, x);
  reinsert(m, g2, b, d, e, c, x);
  m.fc(kLink, g1) = link1;
  m.fc(kLink, g2) = link2;
  if (m.certified) {
    link_tet(m, {f, g1, o[1], o[0]}, {a, c, d, e});  // acde
    link_tet(m, {f, g2, o[3], o[2]}, {b, c, d, e});  // bcde
    link_tet(m, {k, g1, o[5], o[4]}, {a, x, d, e});  // adex
    link_tet(m, {k, g2, o[7], o[6]}, {b, x, d, e});  // bdex
  }
  return kOk;
}

// The loop, once with the tolerance-band tests and once with the exact ones (robust run).
template <bool Exact>
Err swapes_with(idx i, Mesh& m, idx& lasttested) {
  lasttested = kNone;
  while (m.qfront != kNone) {
    const idx f = m.qfront;
    m.qfront = m.fc(kLink, f);
    if (m.fc(kV2, f) == kDeletedInQueue) {
      release_face(m, f);
      continue;
    }
    m.fc(kLink, f) = kUnlisted;
    idx a = m.fc(kV1, f), b = m.fc(kV2, f), c = m.fc(kV3, f), d = m.fc(kApex1, f), e = m.fc(kApex2, f);
    lasttested = f;
    if (m.certified) {
      // A flip needs the faces around both tetrahedra: start loading them, and the next queued
      // face, while the sphere is tested.
      const idx* r = m.rec(f);
      for (int k = adjacent_slot(kApex1, 1); k <= adjacent_slot(kApex2, 3); ++k) __builtin_prefetch(m.rec(r[k]));
      if (m.qfront != kNone) __builtin_prefetch(m.rec(m.qfront));
    }

    const double *pa = m.vert(a), *pb = m.vert(b), *pc = m.vert(c), *pd = m.vert(d), *pe = m.vert(e);
    double centre[3], sqrad;
    const int inside = Exact ? insphere_exact(pa, pb, pc, pd, pe)
                             : ccsph_scaled(pa, pb, pc, pd, pe, amax(amax(pa[3], pb[3]), amax(pc[3], pd[3])), centre, sqrad);
    if (inside == kSphereFlat) return kDegenerateTet;
    if (inside <= kSphereOn) continue;
    double bary[4], det = 0, bound[2] = {0, 0};
    if ((Exact ? baryth_exact(pa, pb, pc, pd, pe, bary)
               : baryth_sized(pa, pb, pc, pd, pe, {pa[3], pb[3], pc[3], pd[3], pe[3]}, bary, &det, bound)) == kFlat)
      return kDegenerateTet;
    if (bary[3] > 0) return kOverlap;
    const int neg = 1 + (bary[0] < 0) + (bary[1] < 0) + (bary[2] < 0);
    const int zero = (bary[0] == 0.0) + (bary[1] == 0.0) + (bary[2] == 0.0);

    // A flip keeps the structure a proper tetrahedralisation when the signs it relies on are
    // exact; otherwise the run stops following the adjacency links.
    auto confirm = [&] {
      if (!Exact && m.certified && !flip_certain(pa, pb, pc, pd, pe, bary, det, bound)) decertify(m);
    };
    Err err = kOk;
    if (neg == 1 && zero == 0) {
      confirm();
      err = flip23(m, f, a, b, c, d, e, i);
    } else if (neg == 2 && zero == 0) {
      if (bary[0] < 0)
        i_swap(a, c);
      else if (bary[1] < 0)
        i_swap(b, c);
      const idx g = opposite_face(m, f, kApex1, c);  // abd
      if (g == kNone) return kFaceMissing;
      if (m.fc(kApex1, g) == e || m.fc(kApex2, g) == e) {
        confirm();
        err = flip32(m, f, g, a, b, c, d, e, i);
      }
    } else if (neg == 1 && zero == 1) {
      if (bary[0] == 0.0)
        i_swap(a, c);
      else if (bary[1] == 0.0)
        i_swap(b, c);
      if (a > b) i_swap(a, b);
      if (d > e) i_swap(d, e);
      const idx g1 = opposite_face(m, f, m.side_of(f, d), c), g2 = opposite_face(m, f, m.side_of(f, e), c);
      if (g1 == kNone || g2 == kNone) return kFaceMissing;
      const idx x1 = m.fc(kApex1, g1) == c ? m.fc(kApex2, g1) : m.fc(kApex1, g1);
      const idx x2 = m.fc(kApex1, g2) == c ? m.fc(kApex2, g2) : m.fc(kApex1, g2);
      if (x1 <= 0 && x2 <= 0) {
        confirm();
        err = flip22(m, f, g1, g2, a, b, c, d, e, i);
      } else if (x1 == x2) {
        confirm();
        err = flip44(m, f, g1, g2, a, b, c, d, e, x1, i);
      }
    }
    if (err) return err;
  }
  return kOk;
}

}  // namespace

Err swapes(idx i, Mesh& m, idx& lasttested) {
  return m.exact ? swapes_with<true>(i, m, lasttested) : swapes_with<false>(i, m, lasttested);
}

}  // namespace dv
