// SPDX-License-Identifier: GPL-3.0-or-later
#include "selfcheck.hpp"

#include <vector>

#include "face_table.hpp"
#include "predicates.hpp"

namespace dv {

namespace {

// Builds the label used in every diagnostic: the record number, its three vertices, then both apex
// fields, where a hull face shows its boundary record as a negative fifth field.
std::string face_name(const Mesh& m, idx f) {
  return "face " + std::to_string(f) + " (" + std::to_string(m.fc(kV1, f)) + "," + std::to_string(m.fc(kV2, f)) +
         "," + std::to_string(m.fc(kV3, f)) + " | " + std::to_string(m.fc(kApex1, f)) + "," +
         std::to_string(m.fc(kApex2, f)) + ")";
}

// Signed volume of (a, b, c, d), plain floating point.
double volume(const Mesh& m, idx a, idx b, idx c, idx d) {
  // Triple product of the edges from d. Its sign changes when d crosses the plane of a, b, c, and
  // it is zero when d lies on that plane; the apex test below depends on this.
  const double* pd = m.point(d);
  return dot(sub(m.point(a), pd), cross(sub(m.point(b), pd), sub(m.point(c), pd)));
}

}  // namespace

std::string selfcheck(const Mesh& m, idx inserted, bool hull_convexity, bool geometry) {
  // A closed structure has at least one tetrahedron's four faces and four hull faces. Every check
  // returns at its first failure.
  if (m.numfc < 4 || m.numfc > m.fcmax) return "numfc out of range: " + std::to_string(m.numfc);
  if (m.numbf < 4 || m.numbf > m.bfmax) return "numbf out of range: " + std::to_string(m.numbf);

  // Free face records.
  std::vector<char> free_face(m.numfc + 1, 0);
  // Free face records chain through their negated first field and end at kNone. The visited flags
  // and the counter n make a cycle or a repeated record a reported error rather than an endless
  // walk.
  for (idx f = m.fcfree, n = 0; f != kNone; f = -m.fc(kV1, f), ++n) {
    if (f < 1 || f > m.numfc || free_face[f] || n > m.numfc) return "broken face free list at " + std::to_string(f);
    if (m.fc(kV1, f) > 0) return "free face record " + std::to_string(f) + " has a positive first field";
    free_face[f] = 1;
  }
  // Free boundary records.
  std::vector<char> free_bf(m.numbf + 1, 0);
  idx nfree_bf = 0;
  // The boundary free list chains through the negated first field of each record. nfree_bf is
  // later subtracted from numbf to get the number of hull faces that should exist.
  for (idx j = m.bffree; j != kNone; j = -m.bf(1, j), ++nfree_bf) {
    if (j < 1 || j > m.numbf || free_bf[j]) return "broken boundary free list at " + std::to_string(j);
    free_bf[j] = 1;
  }

  // Live records.
  idx live = 0, hull = 0, tet_sides = 0;
  // Maps each boundary record to the one hull face that refers to it, so that a shared record is
  // caught here and the link pass below knows which face owns it.
  std::vector<idx> owner(m.numbf + 1, kNone);
  std::vector<char> used(inserted + 1, 0);
  for (idx f = 1; f <= m.numfc; ++f) {
    if (free_face[f]) continue;
    if (!m.live(f)) return "record " + std::to_string(f) + " is neither live nor free";
    ++live;
    const idx a = m.fc(kV1, f), b = m.fc(kV2, f), c = m.fc(kV3, f), d = m.fc(kApex1, f), e = m.fc(kApex2, f);
    // The table looks a face up by ascending vertices, so a face such as (2,5,9) must be stored in
    // exactly that order.
    if (!(a < b && b < c && c <= inserted)) return face_name(m, f) + ": vertices not ascending or unknown";
    if (d < 1 || d > inserted || d == a || d == b || d == c) return face_name(m, f) + ": bad first apex";
    if (m.fc(kLink, f) != kUnlisted) return face_name(m, f) + ": still in a list";
    if (htsrc(m, a, b, c) != f) return face_name(m, f) + ": not found by its vertices";
    used[a] = used[b] = used[c] = used[d] = 1;
    if (e > 0) {
      if (e > inserted || e == a || e == b || e == c || e == d) return face_name(m, f) + ": bad second apex";
      // The product is negative only when d and e lie strictly on opposite sides of abc. An apex
      // on the plane gives zero and fails as well.
      if (geometry && volume(m, a, b, c, d) * volume(m, a, b, c, e) >= 0)
        return face_name(m, f) + ": apexes on the same side";
      double centre[3], sqrad;
      // Without geometry the result is fixed to outside, so the Delaunay test cannot fail.
      const int inside =
          geometry ? ccsph(m.point(a), m.point(b), m.point(c), m.point(d), m.point(e), centre, sqrad) : kSphereOutside;
      if (inside == kSphereInside || inside == kSphereFlat) return face_name(m, f) + ": not Delaunay";
      // An interior face is a side of two tetrahedra and a hull face of one. For a single
      // tetrahedron, its four hull faces sum to 4 = 4 × numtets.
      tet_sides += 2;
    } else {
      const idx j = -e;
      if (j < 1 || j > m.numbf || free_bf[j]) return face_name(m, f) + ": bad boundary record";
      if (owner[j] != kNone) return face_name(m, f) + ": boundary record shared";
      owner[j] = f;
      ++hull;
      tet_sides += 1;
    }
    // Each tetrahedron on the face is closed by three more faces that have the right apex; in a
    // certified run the adjacency links name them.
    for (const idx apex : {d, e}) {
      if (apex <= 0) continue;
      const int side = apex == d ? kApex1 : kApex2;
      // Each row gives a side face's three vertices, then the vertex of f it leaves out, which
      // must be one of that face's apexes. For example, bcd must carry a.
      const idx sides[3][4] = {{b, c, apex, a}, {a, c, apex, b}, {a, b, apex, c}};  // opposite a, b, c
      for (int k = 0; k < 3; ++k) {
        const idx* s = sides[k];
        const idx g = htsrc(m, s[0], s[1], s[2]);
        if (g == kNone) return face_name(m, f) + ": a face of its tetrahedron is missing";
        if (m.fc(kApex1, g) != s[3] && m.fc(kApex2, g) != s[3])
          return face_name(m, f) + ": tetrahedron not closed by " + face_name(m, g);
        // Slot k+1 of a side's links names the face opposite f's k-th vertex, matching the row
        // order of sides.
        if (m.certified && m.adj(f, side, k + 1) != g)
          return face_name(m, f) + ": link " + std::to_string(k + 1) + " of the tetrahedron with apex " +
                 std::to_string(apex) + " names record " + std::to_string(m.adj(f, side, k + 1)) + ", not " +
                 face_name(m, g);
      }
    }
  }
  if (tet_sides != 4 * m.numtets) return "numtets " + std::to_string(m.numtets) + " does not match the faces";
  if (hull != m.numbf - nfree_bf) return "boundary record count does not match the hull faces";
  for (idx v = 1; v <= inserted; ++v)
    if (!used[v]) return "vertex " + std::to_string(v) + " is in no face";

  // Hash chains hold exactly the live faces, each in its own chain.
  idx chained = 0;
  for (idx k = 0; k < m.htsize; ++k) {
    // n > live bounds the walk, so a cyclic chain is reported instead of looping.
    for (idx f = m.ht[k], n = 0; f != kNone; f = m.fc(kChain, f), ++n) {
      if (f < 1 || f > m.numfc || free_face[f] || n > live) return "broken hash chain " + std::to_string(k);
      if (face_hash(m, m.fc(kV1, f), m.fc(kV2, f), m.fc(kV3, f)) != k) return face_name(m, f) + ": in the wrong chain";
      ++chained;
    }
  }
  if (chained != live) return "hash chains hold " + std::to_string(chained) + " records, not " + std::to_string(live);
  // So does the lookup index, with each record's predecessor links naming its place in both (kept
  // only once the run is no longer certified).
  idx indexed = 0;
  // The index has 2^index_bits buckets, and each live record must appear in exactly one of them.
  for (idx k = 0; k < idx{1} << m.index_bits; ++k) {
    idx prev = kNone;
    for (idx f = m.index[k], n = 0; f != kNone; prev = f, f = m.fc(kIndexNext, f), ++n) {
      if (f < 1 || f > m.numfc || free_face[f] || n > live) return "broken index chain " + std::to_string(k);
      if (index_bucket(m, m.fc(kV1, f), m.fc(kV2, f), m.fc(kV3, f)) != k) return face_name(m, f) + ": in the wrong index chain";
      if (!m.certified && m.fc(kIndexPrev, f) != prev)
        return face_name(m, f) + ": wrong predecessor in its index chain";
      ++indexed;
    }
  }
  if (indexed != live) return "the index holds " + std::to_string(indexed) + " records, not " + std::to_string(live);
  for (idx k = 0; k < m.htsize && !m.certified; ++k)
    for (idx f = m.ht[k], prev = kNone; f != kNone; prev = f, f = m.fc(kChain, f))
      if (m.fc(kChainPrev, f) != prev) return face_name(m, f) + ": wrong predecessor in its hash chain";

  // Boundary links: across the edge opposite its k-th vertex, a hull face names the hull face that
  // shares that edge, and that face names it back.
  for (idx j = 1; j <= m.numbf; ++j) {
    const idx f = owner[j];
    if (f == kNone) continue;
    for (int k = 1; k <= 3; ++k) {
      const idx n = m.bf(k, j);
      // Link k names the hull face across the edge opposite f's k-th vertex: (v2,v3) for k=1,
      // (v1,v3) for k=2, (v1,v2) for k=3.
      if (n < 1 || n > m.numfc || free_face[n] || !m.hull(n)) return face_name(m, f) + ": bad boundary neighbour";
      const idx u = m.fc(k == 1 ? kV2 : kV1, f), w = m.fc(k == 3 ? kV2 : kV3, f);
      if (!vertex_position(m, n, u) || !vertex_position(m, n, w))
        return face_name(m, f) + ": boundary neighbour " + face_name(m, n) + " does not share the edge";
      // Vertex positions are 1 to 3 and sum to 6, so 6 minus the two shared positions gives n's
      // slot across that edge. For example, positions 1 and 3 give slot 2.
      const int back = 6 - vertex_position(m, n, u) - vertex_position(m, n, w);
      if (m.bf(back, -m.fc(kApex2, n)) != f) return face_name(m, n) + ": does not name back " + face_name(m, f);
    }
    if (hull_convexity && geometry) {
      const idx a = m.fc(kV1, f), b = m.fc(kV2, f), c = m.fc(kV3, f), d = m.fc(kApex1, f);
      for (idx v = 1; v <= inserted; ++v) {
        if (v == a || v == b || v == c) continue;
        // The interior apex d marks the inner side of the hull face, so a vertex found on the
        // opposite side lies beyond it. This costs one test per hull face and vertex.
        if (opside(m.point(a), m.point(b), m.point(c), m.point(d), m.point(v)) == kOpposite)
          return face_name(m, f) + ": vertex " + std::to_string(v) + " lies beyond this hull face";
      }
    }
  }
  // An empty string means every check held.
  return {};
}

}  // namespace dv
