// SPDX-License-Identifier: GPL-3.0-or-later
#include "face_table.hpp"

#include <bit>
#include <utility>

namespace dv {

void htclear(Mesh& m) {
  for (idx k = 0; k < m.htsize; ++k) m.ht[k] = kNone;
  for (idx k = 0; k < idx{1} << m.index_bits; ++k) m.index[k] = kNone;
}

void rebuild_table(Mesh& m, bool keep) {
  // The live records sorted by insertion time: keys (stamp << 32 | record), sorted on the stamp
  // bits, least significant digit first.
  std::uint64_t* key = m.order;
  std::uint64_t* tmp = m.order + m.fcmax + 1;
  std::size_t n = 0;
  for (idx f = 1; f <= m.numfc; ++f) {
    idx* r = m.rec(f);
    if (r[kV1] <= 0 || r[kV2] <= 0) {  // no face: in no chain
      r[kChain] = r[kIndexNext] = kNone;
      if (keep) r[kChainPrev] = r[kIndexPrev] = kUnlinked;
      continue;
    }
    key[n++] = static_cast<std::uint64_t>(static_cast<std::uint32_t>(r[kStamp])) << 32 | static_cast<std::uint32_t>(f);
  }
  constexpr int kDigit = 12;
  constexpr std::uint64_t kMask = (1 << kDigit) - 1;
  const int bits = std::bit_width(m.stamp);
  for (int shift = 32; shift < 32 + bits; shift += kDigit) {
    std::size_t count[(1 << kDigit) + 1] = {};
    for (std::size_t k = 0; k < n; ++k) ++count[(key[k] >> shift & kMask) + 1];
    for (int d = 1; d <= 1 << kDigit; ++d) count[d] += count[d - 1];
    for (std::size_t k = 0; k < n; ++k) tmp[count[key[k] >> shift & kMask]++] = key[k];
    std::swap(key, tmp);
  }
  // Pushed in that order, each chain holds its faces latest insertion first. The records are
  // visited at random: each is fetched well ahead.
  htclear(m);
  constexpr std::size_t kAhead = 16;
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) __builtin_prefetch(m.rec(static_cast<idx>(key[k + kAhead])), 1);
    const idx f = static_cast<idx>(key[k]);
    if (keep)
      chain_face<true>(m, f);
    else
      chain_face<false>(m, f);
  }
  if (keep) m.certified = false;
}

void htdel(Mesh& m, idx f) {
  if (m.certified) return;  // the table is rebuilt from the live records when needed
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
  // Contradicting decisions can hand over a face that is no longer a hull face (or none): it has
  // no slot, and the check of the finished structure finds what was left undone.
  if (f < 1 || f > m.numfc) return 0;
  const idx j = -m.fc(kApex2, f);
  if (j < 1 || j > m.numbf) return 0;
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
