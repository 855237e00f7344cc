// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/entity_output.h"

#include <algorithm>
#include <cmath>

#include "drawing/aci_palette.h"
#include "drawing/text_codes.h"

namespace dvq::drawing {

// Builds a frame for text in a plane. The cross product uses the baseline direction without
// normalising it. When that direction is zero or parallel to the normal, the cross product
// vanishes and the frame falls back to the normal's OCS x axis.
Affine TextPlane(Vec3 normal, Vec3 direction, Vec3 origin) {
  const Vec3 n = Normalized(normal);
  Vec3 ydir = Cross(n, direction);
  // The negated comparison also takes the fallback when the length is NaN.
  if (!(Length(ydir) > 1e-12)) {
    direction = Affine::Ocs(n).Linear({1, 0, 0});
    ydir = Cross(n, direction);
  }
  return Affine::Axes(Normalized(direction), Normalized(ydir), n, origin);
}

// Colour number 0 takes the enclosing block's colour, 1 to 255 the palette and 256 the layer's
// colour.
Style EntityOutput::WithColour(Style s, long long aci, const Context& ctx) const {
  if (aci == 0) s.rgb = ctx.block_rgb;
  else if (aci >= 1 && aci <= 255) s.rgb = AciToRgb(static_cast<int>(aci));
  else if (aci == 256) s.rgb = LayerRgb(s.layer);
  return s;   // anything else: the entity's own colour
}

// The top byte picks the kind of colour. For example, 0xC2FF8000 gives rgb 0xFF8000, and
// 0xC3000005 resolves as colour number 5 through WithColour.
Style EntityOutput::WithRawColour(Style s, long long raw, const Context& ctx) const {
  const auto value = static_cast<std::uint32_t>(raw);
  switch (value >> 24) {
    case 0xC0: s.rgb = LayerRgb(s.layer); break;
    case 0xC1: break;   // by block: the entity's own colour stands for it
    case 0xC2: s.rgb = value & 0xFFFFFF; break;
    case 0xC3: return WithColour(s, value & 0xFF, ctx);
    default: break;
  }
  return s;
}

// Segments are stored as consecutive point pairs in b.segments, so each call adds two points and
// counts one primitive against the budget.
void EntityOutput::Segment(Batch& b, const Affine& m, Vec3 a, Vec3 c) {
  if (!Budget()) return;
  b.segments.push_back(Plan(m.Apply(a)));
  b.segments.push_back(Plan(m.Apply(c)));
}

// u and v are directions, so only m's linear part applies to them, while the centre is fully
// transformed.
void EntityOutput::ArcOut(Batch& b, const Affine& m, Vec3 centre, Vec3 u, Vec3 v, double t0, double t1) {
  if (!Budget()) return;
  b.arcs.push_back(Arc{Plan(m.Apply(centre)), Plan(m.Linear(u)), Plan(m.Linear(v)), t0, t1});
}

// Each of the n-1 edges is emitted as its own point pair, with the budget charged n primitives up
// front. For example, 4 closed points give 4 segments and 8 stored points.
void EntityOutput::PolylineOut(Batch& b, const Affine& m, const std::vector<Vec3>& points, bool closed) {
  const size_t n = points.size();
  if (n < 2) return;
  if (!Budget(n)) return;
  Vec2 prev = Plan(m.Apply(points[0]));
  const Vec2 first = prev;
  for (size_t i = 1; i < n; ++i) {
    const Vec2 next = Plan(m.Apply(points[i]));
    b.segments.push_back(prev);
    b.segments.push_back(next);
    prev = next;
  }
  // A closed two-point polyline gets no closing edge, since it would only retrace its one edge.
  if (closed && n > 2) {
    b.segments.push_back(prev);
    b.segments.push_back(first);
  }
}

// Rings under three points are skipped both in counting and in emitting. The charge is one for the
// fill plus half its points: rings of 4 and 5 points charge 1 + 4 = 5.
void EntityOutput::FillOut(Batch& b, const Affine& m, const std::vector<std::vector<Vec3>>& rings, bool nonzero) {
  size_t points = 0;
  for (const auto& r : rings) points += r.size() >= 3 ? r.size() : 0;
  if (points == 0 || !Budget(1 + points / 2)) return;
  Fill f;
  // ring_ends is shared by every fill in the batch. first_ring and ring_count pick this fill's
  // slice, and each end indexes fill_points.
  f.first_ring = static_cast<std::uint32_t>(b.ring_ends.size());
  f.nonzero = nonzero;
  for (const auto& r : rings) {
    if (r.size() < 3) continue;
    for (const Vec3& p : r) {
      const Vec2 q = Plan(m.Apply(p));
      b.fill_points.push_back(q);
      f.box.Add(q);
    }
    b.ring_ends.push_back(static_cast<std::uint32_t>(b.fill_points.size()));
    ++f.ring_count;
  }
  b.fills.push_back(f);
}

void EntityOutput::RayOut(Batch& b, const Affine& m, Vec3 origin, Vec3 direction, bool both_ways) {
  const Vec2 d = Plan(m.Linear(direction));
  const double len = std::hypot(d.x, d.y);
  // A line seen end-on in the plan is its origin: a point of the drawing, drawn as a dot.
  if (!(len > 1e-12)) return Segment(b, m, origin, origin);
  if (!Budget()) return;
  // The stored direction is the plan projection scaled to unit length.
  b.rays.push_back(Ray{Plan(m.Apply(origin)), {d.x / len, d.y / len}, both_ways});
}

// The rotated baseline and up vectors go through m's linear part. The baseline's plan length
// becomes the horizontal scale, and the up vector's part across it (|cross| / len) becomes the
// vertical scale. For example, scaling by 2 in x and 1 in y at rotation 0 gives len 2, cross 2 and
// up_scale 1, so the height is kept and width_factor is doubled.
void EntityOutput::PlaceText(Text& t, const Affine& m, Vec3 at, double rotation, double height) {
  Vec3 dir = m.Linear({std::cos(rotation), std::sin(rotation), 0});
  Vec3 up = m.Linear({-std::sin(rotation), std::cos(rotation), 0});
  double len = std::hypot(dir.x, dir.y);
  double cross = dir.x * up.y - dir.y * up.x;
  t.at = Plan(m.Apply(at));
  t.rotation = std::atan2(dir.y, dir.x);
  double up_scale = len > 0 ? std::fabs(cross) / len : 0;
  t.height = height * up_scale;
  if (up_scale > 0) t.width_factor *= len / up_scale;
  if (cross < 0) t.upside_down = !t.upside_down;   // a mirrored reference mirrors its texts
  // Line spacing follows the vertical scale and wrap width follows the baseline scale, matching
  // height and width_factor.
  t.line_spacing *= up_scale;
  t.wrap_width *= len;
}

void EntityOutput::MTextOut(Batch& b, const Affine& m, const std::string& text, Vec3 insert, Vec3 direction,
                            Vec3 normal, double height, double width, long long attachment, double spacing_factor) {
  if (!(height > 0) || text.empty()) return;
  Text t;
  t.lines = MTextLines(text);
  // Spacing is 5/3 of the height times the factor, and factors outside (0, 100) count as 1. For
  // example, height 3 with factor 0 gives 5.
  t.line_spacing = height * 5.0 / 3.0 * (spacing_factor > 0 && spacing_factor < 100 ? spacing_factor : 1);
  t.wrap_width = std::max(0.0, width);
  // Attachment reads as a 3-by-3 grid row by row: 5 is middle centre and 9 is bottom right.
  attachment = std::clamp<long long>(attachment, 1, 9);
  t.valign = attachment <= 3 ? Text::VAlign::Top : attachment <= 6 ? Text::VAlign::Middle : Text::VAlign::Bottom;
  t.halign = attachment % 3 == 1 ? Text::HAlign::Left : attachment % 3 == 2 ? Text::HAlign::Center : Text::HAlign::Right;
  const Affine plane = TextPlane(normal, direction, insert);
  if (!Budget()) return;
  // Position and baseline come wholly from the plane, so the text sits at the plane origin with
  // rotation 0.
  PlaceText(t, m * plane, {0, 0, 0}, 0, height);
  b.texts.push_back(std::move(t));
}

}  // namespace dvq::drawing
