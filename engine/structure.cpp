// SPDX-License-Identifier: GPL-3.0-or-later
#include "structure.hpp"

#include "face_table.hpp"

namespace dv {

namespace {

bool face_in_range(const Mesh& m, idx f) { return f >= 1 && f <= m.numfc && m.live(f); }

// The tetrahedron of face f with `apex` is closed by its three other faces, each of which has
// f's vertex opposite it as an apex.
bool tetrahedron_closed(const Mesh& m, idx a, idx b, idx c, idx apex) {
  const idx sides[3][4] = {{b, c, apex, a}, {a, c, apex, b}, {a, b, apex, c}};
  for (const auto& s : sides) {
    const idx g = htsrc(m, s[0], s[1], s[2]);
    if (!face_in_range(m, g) || (m.fc(kApex1, g) != s[3] && m.fc(kApex2, g) != s[3])) return false;
  }
  return true;
}

// Hull face f's boundary record names, across the edge opposite each vertex, a hull face that
// holds that edge and names f back.
bool hull_links_sound(const Mesh& m, idx f) {
  const idx j = -m.fc(kApex2, f);
  if (j < 1 || j > m.numbf) return false;
  for (int k = 1; k <= 3; ++k) {
    const idx n = m.bf(k, j);
    if (!face_in_range(m, n) || !m.hull(n)) return false;
    const idx u = m.fc(k == 1 ? kV2 : kV1, f), w = m.fc(k == 3 ? kV2 : kV3, f);
    const int pu = vertex_position(m, n, u), pw = vertex_position(m, n, w);
    if (!pu || !pw) return false;
    const idx jn = -m.fc(kApex2, n);
    if (jn < 1 || jn > m.numbf || m.bf(6 - pu - pw, jn) != f) return false;
  }
  return true;
}

}  // namespace

bool structure_sound(const Mesh& m) {
  if (m.numfc < 4 || m.numfc > m.fcmax || m.numbf < 4 || m.numbf > m.bfmax) return false;
  idx tet_sides = 0;
  for (idx f = 1; f <= m.numfc; ++f) {
    if (!m.live(f)) continue;
    const idx a = m.fc(kV1, f), b = m.fc(kV2, f), c = m.fc(kV3, f), d = m.fc(kApex1, f), e = m.fc(kApex2, f);
    if (!(a < b && b < c && c <= m.numpts) || d < 1 || d > m.numpts || e > m.numpts) return false;
    if (htsrc(m, a, b, c) != f) return false;   // a face held twice
    if (!tetrahedron_closed(m, a, b, c, d)) return false;
    if (e > 0) {
      if (!tetrahedron_closed(m, a, b, c, e)) return false;
      tet_sides += 2;
    } else {
      if (!hull_links_sound(m, f)) return false;
      tet_sides += 1;
    }
  }
  return tet_sides == 4 * m.numtets;
}

}  // namespace dv
