#include "face_table.hpp"

namespace dv {

void htclear(Mesh& m) {
  for (idx k = 0; k < m.htsize; ++k) m.ht[k] = kNone;
  for (idx k = 0; k < idx{1} << m.index_bits; ++k) m.index[k] = kNone;
}

void htdel(Mesh& m, idx f) {
  idx* r = m.rec(f);
  const idx prev = r[kChainPrev], prev_index = r[kIndexPrev];
  if (prev == kUnlinked) return;
  const idx next = r[kChain], next_index = r[kIndexNext];
  if (prev == kNone)
    m.ht[face_hash(m, r[kV1], r[kV2], r[kV3])] = next;
  else
    m.fc(kChain, prev) = next;
  if (next != kNone) m.fc(kChainPrev, next) = prev;
  if (prev_index == kNone)
    m.index[index_bucket(m, r[kV1], r[kV2], r[kV3])] = next_index;
  else
    m.fc(kIndexNext, prev_index) = next_index;
  if (next_index != kNone) m.fc(kIndexPrev, next_index) = prev_index;
  r[kChainPrev] = r[kIndexPrev] = kUnlinked;
}

Err availf(Mesh& m, idx& f) {
  if (m.fcfree != kNone) {
    f = m.fcfree;
    m.fcfree = -m.fc(kV1, f);
  } else if (m.numfc < m.fcmax) {
    f = ++m.numfc;
  } else {
    return kFaceArrayFull;
  }
  return kOk;
}

void replace_apex(Mesh& m, idx f, idx d, idx e, idx i) {
  if (m.fc(kApex1, f) == d)
    m.fc(kApex1, f) = e;
  else
    m.fc(kApex2, f) = e;
  if (m.fc(kLink, f) == kUnlisted && m.fc(kV3, f) != i && m.fc(kApex2, f) > 0) enqueue(m, f);
}

Err updatf(Mesh& m, idx a, idx b, idx c, idx d, idx e, idx i) {
  const idx f = htsrc(m, a, b, c);
  if (f == kNone) return kFaceMissing;
  replace_apex(m, f, d, e, i);
  return kOk;
}

void release_face(Mesh& m, idx f) {
  if (f == m.numfc) {
    --m.numfc;
  } else {
    m.fc(kV1, f) = -m.fcfree;
    m.fcfree = f;
  }
}

Err take_boundary(Mesh& m, idx& j) {
  if (m.bffree != kNone) {
    j = m.bffree;
    m.bffree = -m.bf(1, j);
  } else if (m.numbf < m.bfmax) {
    j = ++m.numbf;
  } else {
    return kBoundaryArrayFull;
  }
  return kOk;
}

void release_boundary(Mesh& m, idx j) {
  if (j == m.numbf) {
    --m.numbf;
  } else {
    m.bf(1, j) = -m.bffree;
    m.bffree = j;
  }
}

int boundary_slot(const Mesh& m, idx f, idx g) {
  const idx j = -m.fc(kApex2, f);
  for (int k = 1; k <= 3; ++k)
    if (m.bf(k, j) == g) return k;
  return 0;
}

int vertex_position(const Mesh& m, idx f, idx v) {
  for (int k = kV1; k <= kV3; ++k)
    if (m.fc(k, f) == v) return k;
  return 0;
}

}  // namespace dv
