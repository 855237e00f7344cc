// SPDX-License-Identifier: GPL-3.0-or-later
// MLINE: parallel element lines through its vertices. Each vertex carries its mitre direction
// and, per element, the distance along it to the element's line, so the geometry is final; the
// multiline style (by handle, else by name) gives the elements' colours, the fill, the mitres
// shown at the inner vertices and the caps at the ends.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/entity_decoders.h"
#include "dvp/ascii.h"

namespace dvq::drawing {

namespace {

enum StyleFlags : long long { kFill = 1, kMitres = 2, kStartSquare = 16, kStartRound = 64, kEndSquare = 256, kEndRound = 1024 };
enum LineFlags : long long { kClosed = 2, kNoStartCaps = 4, kNoEndCaps = 8 };

}  // namespace

void DrawMLine(const Fields& f, const Context& ctx, EntityOutput& out) {
  struct Vertex {
    Vec3 at, direction, mitre;
    std::vector<double> offsets;   // per element, along the mitre
  };
  std::vector<Vertex> v;
  for (TagCursor c(f); !c.Done();) {
    switch (c.Code()) {
      case 11: v.emplace_back().at = c.Point(); break;
      case 12: if (!v.empty()) v.back().direction = c.Point(); else c.Next(); break;
      case 13: if (!v.empty()) v.back().mitre = c.Point(); else c.Next(); break;
      case 74: {   // parameters of one element: the first is its distance along the mitre
        const long long n = c.Integer();
        if (v.empty()) break;
        double offset = 0;
        for (long long k = 0; k < n && c.Code() == 41; ++k) {
          const double p = c.Number();
          if (k == 0) offset = p;
        }
        v.back().offsets.push_back(offset);
        break;
      }
      default: c.Next(); break;
    }
  }
  if (v.size() < 2) return;
  size_t elements = v[0].offsets.size();
  for (const Vertex& x : v) elements = std::min(elements, x.offsets.size());
  if (elements == 0) return;

  const MLineStyle* style = nullptr;
  for (const std::string& key : {dvp::AsciiUpper(dvp::dxf::Trim(f.Raw(340))), dvp::AsciiUpper(dvp::dxf::Trim(f.Raw(2)))}) {
    auto it = out.tables.mline_styles.find(key);
    if (!key.empty() && it != out.tables.mline_styles.end()) {
      style = &it->second;
      break;
    }
  }
  const Style s = out.StyleOf(f, ctx);
  // Element colours: by layer the layer's, by block the multiline's own.
  auto colour = [&](long long aci) { return aci == 0 ? s : out.WithColour(s, aci, ctx); };
  auto element_style = [&](size_t k) {
    return style && k < style->elements.size() ? colour(style->elements[k].colour) : s;
  };
  auto point = [&](const Vertex& x, size_t k) { return Add(x.at, Mul(x.mitre, x.offsets[k])); };
  const long long line_flags = f.Int(71);
  const bool closed = (line_flags & kClosed) != 0;
  const long long flags = style ? style->flags : 0;
  size_t top = 0, bottom = 0;
  for (size_t k = 1; k < elements; ++k) {
    if (v[0].offsets[k] > v[0].offsets[top]) top = k;
    if (v[0].offsets[k] < v[0].offsets[bottom]) bottom = k;
  }

  if ((flags & kFill) && elements > 1) {
    std::vector<Vec3> ring;
    for (const Vertex& x : v) ring.push_back(point(x, bottom));
    for (size_t i = v.size(); i-- > 0;) ring.push_back(point(v[i], top));
    out.FillOut(out.BatchOf(colour(style->fill_colour), ctx), ctx.m, {ring}, true);
  }
  for (size_t k = 0; k < elements; ++k) {
    std::vector<Vec3> pts;
    for (const Vertex& x : v) pts.push_back(point(x, k));
    out.PolylineOut(out.BatchOf(element_style(k), ctx), ctx.m, pts, closed);
  }
  if (elements < 2) return;
  Batch& b = out.BatchOf(element_style(top), ctx);
  if (flags & kMitres)
    for (size_t i = closed ? 0 : 1; i + 1 < v.size() || (closed && i < v.size()); ++i)
      out.Segment(b, ctx.m, point(v[i], top), point(v[i], bottom));
  if (closed) return;
  // A cap across the ends: a line, or a half circle bulging away from the multiline.
  auto cap = [&](const Vertex& x, bool square, bool round, Vec3 outwards) {
    const Vec3 t = point(x, top), u = point(x, bottom);
    if (square) out.Segment(b, ctx.m, t, u);
    if (!round) return;
    const Vec3 c{(t.x + u.x) / 2, (t.y + u.y) / 2, (t.z + u.z) / 2};
    const double r = std::hypot(t.x - c.x, t.y - c.y);
    if (!(r > 0)) return;
    double a = std::atan2(t.y - c.y, t.x - c.x);
    if (std::cos(a + kPi / 2) * outwards.x + std::sin(a + kPi / 2) * outwards.y < 0) a += kPi;
    out.ArcOut(b, ctx.m, c, {r, 0, 0}, {0, r, 0}, a, a + kPi);
  };
  const Vec3 d0 = v.front().direction, d1 = v[v.size() - 2].direction;
  if (!(line_flags & kNoStartCaps)) cap(v.front(), flags & kStartSquare, flags & kStartRound, {-d0.x, -d0.y, 0});
  if (!(line_flags & kNoEndCaps)) cap(v.back(), flags & kEndSquare, flags & kEndRound, d1);
}

}  // namespace dvq::drawing
