#include "face_table.hpp"

namespace dv {

void htdel(Mesh& m, idx f) {
  idx* link = &m.ht[face_hash(m, m.fc(kV1, f), m.fc(kV2, f), m.fc(kV3, f))];
  while (*link != f) {
    if (*link == kNone) return;  // not in the table: nothing to unlink
    link = &m.fc(kChain, *link);
  }
  *link = m.fc(kChain, f);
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
