// SPDX-License-Identifier: GPL-3.0-or-later
// MESH (subdivision mesh): the edges of its faces at level 0, each once. Face lists name their
// corners by vertex number; numbers outside the vertex list are left out.
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "drawing/entity_decoders.h"

namespace dvq::drawing {

void DrawMesh(const Fields& f, const Context& ctx, EntityOutput& out) {
  TagCursor c(f);
  if (!c.Seek(92)) return;
  const long long nv = c.Integer();
  std::vector<Vec3> v;
  while (static_cast<long long>(v.size()) < nv && c.Code() == 10) v.push_back(c.Point());
  if (!c.Seek(93)) return;
  const long long entries = c.Integer();
  Batch& b = out.Out(f, ctx);
  std::unordered_set<std::uint64_t> seen;
  const auto count = static_cast<long long>(v.size());
  std::vector<long long> face;
  for (long long read = 0; read < entries && c.Code() == 90;) {
    const long long corners = c.Integer();
    ++read;
    face.clear();
    for (long long k = 0; k < corners && read < entries && c.Code() == 90; ++k, ++read) face.push_back(c.Integer());
    for (size_t k = 0; k < face.size() && face.size() > 1; ++k) {
      const long long a = face[k], e = face[(k + 1) % face.size()];
      if (a < 0 || e < 0 || a >= count || e >= count || a == e) continue;
      const auto key = static_cast<std::uint64_t>(std::min(a, e)) << 32 | static_cast<std::uint64_t>(std::max(a, e));
      if (seen.insert(key).second) out.Segment(b, ctx.m, v[static_cast<size_t>(a)], v[static_cast<size_t>(e)]);
    }
  }
}

}  // namespace dvq::drawing
