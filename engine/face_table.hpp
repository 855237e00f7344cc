// SPDX-License-Identifier: GPL-3.0-or-later
// Face records, the face hash table, the free lists and the test queue.
//
// A face (a, b, c), a < b < c, lives in hash chain ((a*n + b) mod p * n + c) mod p, with n the
// number of points and p the table size; chains are linked through field 6, new records go to the
// head. Free face records form a stack linked through field 1 (negated indices), free boundary
// records a stack linked through bf(1, .). The test queue is linked through field 7.
//
// Beside the table, each record links to the faces of its two tetrahedra (slots 8..13). While a
// run is certified (see Mesh) those links answer every lookup and the table is rebuilt only when
// someone needs it; find_face and opposite_face take the link where it may be used and the table
// otherwise.
#pragma once
#include "mesh.hpp"

namespace dv {

inline void i_swap(idx& i, idx& j) {
  const idx t = i;
  i = j;
  j = t;
}

inline void order3(idx& i, idx& j, idx& k) {
  if (i > j) i_swap(i, j);
  if (j > k) i_swap(j, k);
  if (i > j) i_swap(i, j);
}

// Hash chain of the sorted face (a, b, c). With n <= 35000 and p = 50000 no intermediate value
// exceeds 2^31 - 1.
inline idx face_hash(const Mesh& m, idx a, idx b, idx c) {
  return m.htmod(static_cast<std::uint32_t>(m.htmod(static_cast<std::uint32_t>(a * m.numpts + b)) * m.numpts + c));
}

// Chain of the sorted face (a, b, c) in the lookup index: the top bits of a multiplicative hash.
inline idx index_bucket(const Mesh& m, idx a, idx b, idx c) {
  const std::uint64_t key =
      static_cast<std::uint64_t>(a) << 42 ^ static_cast<std::uint64_t>(b) << 21 ^ static_cast<std::uint64_t>(c);
  return static_cast<idx>(key * 0x9E3779B97F4A7C15u >> (64 - m.index_bits));
}

// Empties the table (ht and the lookup index).
void htclear(Mesh& m);

// Pushes record f (a live face) on its chains, as htins does; with `Links`, its predecessor links
// are set too.
template <bool Links = true>
inline void chain_face(Mesh& m, idx f) {
  idx* r = m.rec(f);
  idx& head = m.ht[face_hash(m, r[kV1], r[kV2], r[kV3])];
  idx& first = m.index[index_bucket(m, r[kV1], r[kV2], r[kV3])];
  r[kChain] = head;
  r[kIndexNext] = first;
  if (Links) {
    r[kChainPrev] = kNone;
    r[kIndexPrev] = kNone;
    if (head != kNone) m.fc(kChainPrev, head) = f;
    if (first != kNone) m.fc(kIndexPrev, first) = f;
  }
  head = f;
  first = f;
}

// Writes face (a, b, c | d, e) into record f and pushes it on its chain; the record is in no list.
// (While the run is certified the record is only stamped with the time of its insertion.)
inline void htins(Mesh& m, idx f, idx a, idx b, idx c, idx d, idx e) {
  order3(a, b, c);
  idx* r = m.rec(f);
  r[kV1] = a;
  r[kV2] = b;
  r[kV3] = c;
  r[kApex1] = d;
  r[kApex2] = e;
  r[kLink] = kUnlisted;
  if (m.certified) {
    r[kStamp] = static_cast<idx>(static_cast<std::uint32_t>(m.stamp++));
  } else {
    chain_face(m, f);
  }
}

// Rebuilds ht, field 6 and the lookup index from the live records and their insertion stamps,
// exactly as the insertions and deletions since the table was cleared would have left them (a
// record that is no longer a face gets 0 in field 6, where htdel would have left its successor of
// the time). With `keep`, the predecessor links are set too and the table is kept up to date from
// then on (the run is no longer certified); otherwise the stamps stay for a later rebuild.
void rebuild_table(Mesh& m, bool keep);

// A structure-changing decision could not be confirmed: the table takes over the lookups.
inline void decertify(Mesh& m) {
  if (m.certified) rebuild_table(m, true);
}

// Record of face (a, b, c), a < b < c; kNone when there is none.
inline idx htsrc_sorted(const Mesh& m, idx a, idx b, idx c) {
  for (idx f = m.index[index_bucket(m, a, b, c)]; f != kNone;) {
    const idx* r = m.rec(f);
    if (r[kV1] == a && r[kV2] == b && r[kV3] == c) return f;
    f = r[kIndexNext];
  }
  return kNone;
}

// Record of face (a, b, c), the vertices in any order; kNone when there is none.
inline idx htsrc(const Mesh& m, idx a, idx b, idx c) {
  order3(a, b, c);
  return htsrc_sorted(m, a, b, c);
}

// Record of face (a, b, c), the vertices in any order: `hint` when the run is certified, else the
// table's answer. In a certified run the links are exact; the hint is only checked to name a
// record in use whose vertices have the sum and the exclusive or of a, b, c (a failing check -
// which a proper tetrahedralisation does not allow - hands the lookups over to the table).
inline idx find_face(Mesh& m, idx hint, idx a, idx b, idx c) {
  if (m.certified) {
    if (static_cast<std::uint32_t>(hint - 1) < static_cast<std::uint32_t>(m.numfc)) {
      const idx* q = m.rec(hint);
      if (q[kV1] + q[kV2] + q[kV3] == a + b + c && (q[kV1] ^ q[kV2] ^ q[kV3]) == (a ^ b ^ c) && q[kV1] > 0)
        return hint;
    }
    decertify(m);
  }
  return htsrc(m, a, b, c);
}

// Position (1..3) of vertex v in face record r, assuming it is one of the three.
inline int position(const idx* r, idx v) { return r[kV1] == v ? 1 : r[kV2] == v ? 2 : 3; }

// Record of the face of tetrahedron (f, side) opposite vertex v of face f (the face made of f's
// two other vertices and the tetrahedron's fourth vertex); kNone when there is none.
inline idx opposite_face(Mesh& m, idx f, int side, idx v) {
  const idx* r = m.rec(f);
  const int k = position(r, v);
  return find_face(m, r[adjacent_slot(side, k)], r[k == 1 ? kV2 : kV1], r[k == 3 ? kV2 : kV3], r[side]);
}

// Sets the adjacency links of one tetrahedron: face[n] is the record of its face opposite its
// vertex opp[n] (n = 0..3), each with its fourth vertex opp[n] already in field 4 or 5.
inline void link_tet(Mesh& m, const idx (&face)[4], const idx (&opp)[4]) {
  // The four corners in ascending order: a face's vertices are the other three in that order, and
  // its link k names the face opposite its k-th vertex.
  idx v[4] = {opp[0], opp[1], opp[2], opp[3]}, g[4] = {face[0], face[1], face[2], face[3]};
  auto order = [&](int i, int j) {
    if (v[i] > v[j]) i_swap(v[i], v[j]), i_swap(g[i], g[j]);
  };
  order(0, 1), order(2, 3), order(0, 2), order(1, 3), order(1, 2);
  for (int n = 0; n < 4; ++n) {
    idx* r = m.rec(g[n]);
    idx* link = r + (r[kApex1] == v[n] ? adjacent_slot(kApex1, 1) : adjacent_slot(kApex2, 1));
    link[0] = g[n == 0 ? 1 : 0];
    link[1] = g[n <= 1 ? 2 : 1];
    link[2] = g[n <= 2 ? 3 : 2];
  }
}

// Records of n faces keys[i] (vertices in any order), kNone where there is none. The n chain
// walks are interleaved so that their memory accesses overlap.
template <int N>
inline void htsrc_many(const Mesh& m, const idx (&keys)[N][3], idx (&out)[N]) {
  idx a[N], b[N], c[N], cur[N];
  for (int i = 0; i < N; ++i) {
    a[i] = keys[i][0], b[i] = keys[i][1], c[i] = keys[i][2];
    order3(a[i], b[i], c[i]);
    cur[i] = m.index[index_bucket(m, a[i], b[i], c[i])];
    out[i] = kNone;
  }
  for (int active = N; active > 0;) {
    active = 0;
    for (int i = 0; i < N; ++i) {
      const idx f = cur[i];
      if (f == kNone) continue;
      const idx* r = m.rec(f);
      if (r[kV1] == a[i] && r[kV2] == b[i] && r[kV3] == c[i]) {
        out[i] = f;
        cur[i] = kNone;
        continue;
      }
      cur[i] = r[kIndexNext];
      active += cur[i] != kNone;
    }
  }
}

// Unlinks record f from its chain; its fields stay as they are. No effect on a record that is in
// no chain.
void htdel(Mesh& m, idx f);

// Takes a face record: the most recently freed one, else a new one at the end of the array.
Err availf(Mesh& m, idx& f);

// The tetrahedron with apex d on one side of face (a, b, c) became a tetrahedron with apex e while
// point i was being inserted: records the new apex and queues the face for the sphere test when
// it is interior, not queued yet and does not contain i.
Err updatf(Mesh& m, idx a, idx b, idx c, idx d, idx e, idx i);

// Appends face f to the back of the test queue.
inline void enqueue(Mesh& m, idx f) {
  m.fc(kLink, f) = kListEnd;
  if (m.qfront == kNone)
    m.qfront = f;
  else
    m.fc(kLink, m.qback) = f;
  m.qback = f;
}

// The same change as updatf for a face whose record f is already known.
inline void replace_apex(Mesh& m, idx f, idx d, idx e, idx i) {
  idx* r = m.rec(f);
  if (r[kApex1] == d)
    r[kApex1] = e;
  else
    r[kApex2] = e;
  if (r[kLink] == kUnlisted && r[kV3] != i && r[kApex2] > 0) enqueue(m, f);
}

// Returns face record f to the free records (shrinking the array when f is the last record).
void release_face(Mesh& m, idx f);

// Takes a boundary record (the most recently freed first); kBoundaryArrayFull when none is left.
Err take_boundary(Mesh& m, idx& j);
void release_boundary(Mesh& m, idx j);

// Slot (1..3) of the boundary record of hull face f that names face g; 0 if none does or f is
// no hull face.
int boundary_slot(const Mesh& m, idx f, idx g);
// Position (1..3) of vertex v in face record f; 0 if v is not a vertex of f.
int vertex_position(const Mesh& m, idx f, idx v);

}  // namespace dv
