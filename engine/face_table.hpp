// Face records, the face hash table, the free lists and the test queue.
//
// A face (a, b, c), a < b < c, lives in hash chain ((a*n + b) mod p * n + c) mod p, with n the
// number of points and p the table size; chains are linked through field 6, new records go to the
// head. Free face records form a stack linked through field 1 (negated indices), free boundary
// records a stack linked through bf(1, .). The test queue is linked through field 7.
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

// The chain mirror word of a record: next record << kTagBits | tag of its sorted vertices.
inline constexpr int kTagBits = 11;  // leaves 21 bits for record numbers up to 2,097,151
inline constexpr std::uint32_t kTagMask = (1u << kTagBits) - 1;
static_assert(kMaxFaces < (1 << (32 - kTagBits)), "record numbers must fit the chain mirror");
inline std::uint32_t face_tag(idx a, idx b, idx c) {
  const std::uint32_t h = static_cast<std::uint32_t>(a) * 0x9E3779B1u ^ static_cast<std::uint32_t>(b) * 0x85EBCA77u ^
                          static_cast<std::uint32_t>(c) * 0xC2B2AE3Du;
  return h >> (32 - kTagBits);
}
inline idx chain_next(std::uint32_t word) { return static_cast<idx>(word >> kTagBits); }
inline std::uint32_t chain_word(idx next, std::uint32_t tag) { return static_cast<std::uint32_t>(next) << kTagBits | tag; }

// Writes face (a, b, c | d, e) into record f and pushes it on its chain; the record is in no list.
inline void htins(Mesh& m, idx f, idx a, idx b, idx c, idx d, idx e) {
  order3(a, b, c);
  idx& head = m.ht[face_hash(m, a, b, c)];
  idx* r = m.rec(f);
  r[kV1] = a;
  r[kV2] = b;
  r[kV3] = c;
  r[kApex1] = d;
  r[kApex2] = e;
  r[kChain] = head;
  r[kLink] = kUnlisted;
  m.chains[f] = chain_word(head, face_tag(a, b, c));
  head = f;
}

// Record of face (a, b, c), the vertices in any order; kNone when there is none.
inline idx htsrc(const Mesh& m, idx a, idx b, idx c) {
  order3(a, b, c);
  const std::uint32_t tag = face_tag(a, b, c);
  for (idx f = m.ht[face_hash(m, a, b, c)]; f != kNone;) {
    const std::uint32_t word = m.chains[f];
    if ((word & kTagMask) == tag) {
      const idx* r = m.rec(f);
      if (r[kV1] == a && r[kV2] == b && r[kV3] == c) return f;
    }
    f = chain_next(word);
  }
  return kNone;
}

// Records of n faces keys[i] (vertices in any order), kNone where there is none. The n chain
// walks are interleaved so that their memory accesses overlap.
template <int N>
inline void htsrc_many(const Mesh& m, const idx (&keys)[N][3], idx (&out)[N]) {
  idx a[N], b[N], c[N], cur[N];
  std::uint32_t tag[N];
  for (int i = 0; i < N; ++i) {
    a[i] = keys[i][0], b[i] = keys[i][1], c[i] = keys[i][2];
    order3(a[i], b[i], c[i]);
    tag[i] = face_tag(a[i], b[i], c[i]);
    cur[i] = m.ht[face_hash(m, a[i], b[i], c[i])];
    out[i] = kNone;
  }
  for (int active = N; active > 0;) {
    active = 0;
    for (int i = 0; i < N; ++i) {
      const idx f = cur[i];
      if (f == kNone) continue;
      const std::uint32_t word = m.chains[f];
      cur[i] = chain_next(word);
      if ((word & kTagMask) == tag[i]) {
        const idx* r = m.rec(f);
        if (r[kV1] == a[i] && r[kV2] == b[i] && r[kV3] == c[i]) {
          out[i] = f;
          cur[i] = kNone;
          continue;
        }
      }
      active += cur[i] != kNone;
    }
  }
}

// Unlinks record f from its chain; its fields stay as they are.
void htdel(Mesh& m, idx f);

// Takes a face record: the most recently freed one, else a new one at the end of the array.
Err availf(Mesh& m, idx& f);

// The tetrahedron with apex d on one side of face (a, b, c) became a tetrahedron with apex e while
// point i was being inserted: records the new apex and queues the face for the sphere test when
// it is interior, not queued yet and does not contain i.
Err updatf(Mesh& m, idx a, idx b, idx c, idx d, idx e, idx i);

// The same change for a face whose record f is already known.
void replace_apex(Mesh& m, idx f, idx d, idx e, idx i);

// Appends face f to the back of the test queue.
inline void enqueue(Mesh& m, idx f) {
  m.fc(kLink, f) = kListEnd;
  if (m.qfront == kNone)
    m.qfront = f;
  else
    m.fc(kLink, m.qback) = f;
  m.qback = f;
}

// Returns face record f to the free records (shrinking the array when f is the last record).
void release_face(Mesh& m, idx f);

// Takes a boundary record (the most recently freed first); kBoundaryArrayFull when none is left.
Err take_boundary(Mesh& m, idx& j);
void release_boundary(Mesh& m, idx j);

// Slot (1..3) of the boundary record of hull face f that names face g; 0 if none does.
int boundary_slot(const Mesh& m, idx f, idx g);
// Position (1..3) of vertex v in face record f; 0 if v is not a vertex of f.
int vertex_position(const Mesh& m, idx f, idx v);

}  // namespace dv
