// SPDX-License-Identifier: GPL-3.0-or-later
// HATCH: boundary paths (polylines with bulges, or edges: lines, arcs, elliptic arcs, splines)
// in the hatch's plane, filled solid (or with the first colour of a gradient) or hatched with
// the pattern lines, which the entity holds already scaled and turned.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/curves.h"
#include "drawing/entity_decoders.h"
#include "drawing/hatch_pattern.h"

namespace dvq::drawing {

namespace {

// Pattern lines per hatch beyond which the pattern is too dense to tell from a fill.
constexpr std::size_t kMaxPatternSegments = 200000;

enum PathFlags : long long { kExternal = 1, kPolyline = 2, kOutermost = 16 };

struct Path {
  long long flags = 0;
  std::vector<Vec3> points;
};

// Appends the points of an edge, turned round when its far end meets the path so far: some
// writers keep edges in order but not in direction.
void AppendEdge(std::vector<Vec3>& path, std::vector<Vec3> edge) {
  if (edge.empty()) return;
  if (!path.empty()) {
    const Vec3 last = path.back();
    auto dist = [&](Vec3 p) { return std::hypot(p.x - last.x, p.y - last.y); };
    if (dist(edge.back()) < dist(edge.front())) std::reverse(edge.begin(), edge.end());
  }
  path.insert(path.end(), edge.begin(), edge.end());
}

// The angles of a clockwise arc or elliptic arc edge are stored as 360 minus the angle; `t0` to
// `t1` counter-clockwise covers the same curve, drawn in the path's direction by AppendEdge.
void EdgeAngles(double start, double end, bool ccw, double& t0, double& t1) {
  if (!ccw) {
    const double s = 360 - end, e = 360 - start;
    start = s;
    end = e;
  }
  ArcRange(start * kDegree, end * kDegree, t0, t1);
  if (std::fabs(end - start) >= 360) t1 = t0 + 2 * kPi;
}

std::vector<Vec3> SplineEdge(TagCursor& c, double z) {
  Spline s;
  std::vector<Vec3> fit;
  Vec3 start_tangent, end_tangent;
  while (!c.Done()) {
    switch (c.Code()) {
      case 94: s.degree = static_cast<int>(std::clamp<long long>(c.Integer(), 1, 25)); break;
      case 40: s.knots.push_back(c.Number()); break;
      case 10: s.control.push_back(c.Point()); break;
      case 42: s.weights.push_back(c.Number()); break;
      case 11: fit.push_back(c.Point()); break;
      case 12: start_tangent = c.Point(); break;
      case 13: end_tangent = c.Point(); break;
      case 73: case 74: case 95: case 96: case 97: c.Next(); break;
      default: {
        std::vector<Vec3> pts = s.control.size() >= 2 ? SplinePoints(s) : FitPointCurve(fit, start_tangent, end_tangent);
        for (Vec3& p : pts) p.z = z;
        return pts;
      }
    }
  }
  return {};
}

std::vector<Vec3> EdgePath(TagCursor& c, long long edges, double z) {
  std::vector<Vec3> path;
  for (long long e = 0; e < edges && c.Code() == 72; ++e) {
    const long long type = c.Integer();
    std::vector<Vec3> pts;
    if (type == 1) {   // line: 10/20 start, 11/21 end
      Vec3 a = c.Code() == 10 ? c.Point() : Vec3{};
      Vec3 b = c.Code() == 11 ? c.Point() : a;
      pts = {{a.x, a.y, z}, {b.x, b.y, z}};
    } else if (type == 2 || type == 3) {   // arc: centre, radius; ellipse: centre, major axis, ratio
      Vec3 centre = c.Code() == 10 ? c.Point() : Vec3{};
      Vec3 u{1, 0, 0};
      double r = 1, ratio = 1;
      if (type == 2 && c.Code() == 40) r = c.Number();
      if (type == 3 && c.Code() == 11) u = c.Point();
      if (type == 3 && c.Code() == 40) ratio = c.Number();
      const double start = c.Code() == 50 ? c.Number() : 0;
      const double end = c.Code() == 51 ? c.Number() : 360;
      const bool ccw = c.Code() == 73 ? c.Integer() != 0 : true;
      double t0 = 0, t1 = 0;
      EdgeAngles(start, end, ccw, t0, t1);
      Vec3 v;
      if (type == 2) {
        u = {r, 0, 0};
        v = {0, r, 0};
      } else {
        v = {-u.y * ratio, u.x * ratio, 0};
        // Ellipse edges give angles, not parameters: the parameter of angle a lies where the
        // point of the ellipse is seen at a.
        auto param = [&](double a) { return std::atan2(std::sin(a) / (ratio != 0 ? ratio : 1), std::cos(a)); };
        const double sweep = t1 - t0;
        t0 = param(t0);
        t1 = sweep >= 2 * kPi - 1e-12 ? t0 + 2 * kPi : t0 + std::fmod(param(t0 + sweep) - t0 + 4 * kPi, 2 * kPi);
        if (t1 <= t0) t1 += 2 * kPi;
      }
      if (!ccw) {   // clockwise: from the stored end back to the start
        AppendArcPoints(pts, {centre.x, centre.y, z}, u, v, t1, t0, true);
      } else {
        AppendArcPoints(pts, {centre.x, centre.y, z}, u, v, t0, t1, true);
      }
    } else if (type == 4) {
      pts = SplineEdge(c, z);
    } else {
      break;   // not an edge type: the path ends here
    }
    AppendEdge(path, std::move(pts));
  }
  return path;
}

std::vector<Vec3> PolylinePath(TagCursor& c, double z) {
  // 72 has bulges, 73 closed, 93 vertex count, then 10/20 (42) per vertex.
  long long count = 0;
  while (!c.Done() && c.Code() != 10 && c.Code() != 92 && c.Code() != 97) {
    if (c.Code() == 93) count = c.Integer();
    else c.Next();
  }
  std::vector<Vec3> path;
  Vec3 prev;
  double bulge = 0;
  for (long long i = 0; i < count && c.Code() == 10; ++i) {
    Vec3 p = c.Point();
    p.z = z;
    if (path.empty()) path.push_back(p);
    else AppendBulgePoints(path, prev, p, bulge);
    bulge = c.Code() == 42 ? c.Number() : 0;
    prev = p;
  }
  if (path.size() > 2 && bulge != 0) AppendBulgePoints(path, prev, path.front(), bulge);   // closing arc
  return path;
}

// The colour of a gradient fill: its first colour (true colour or colour number).
bool GradientColour(const Fields& f, const Style& s, const Context& ctx, EntityOutput& out, Style& fill) {
  if (f.Int(450) != 1) return false;
  fill = s;
  bool in_gradient = false;
  for (const auto& tag : f) {
    if (tag.code == 450) in_gradient = true;
    if (!in_gradient) continue;
    if (tag.code == 421) {
      fill.rgb = static_cast<std::uint32_t>(f.Integer(tag)) & 0xFFFFFF;
      return true;
    }
    if (tag.code == 63) {
      fill = out.WithColour(s, f.Integer(tag), ctx);
      return true;
    }
  }
  return true;
}

}  // namespace

void DrawHatch(const Fields& f, const Context& ctx, EntityOutput& out) {
  const Vec3 elevation = f.Point(10);
  const Affine m = ctx.m * Affine::Ocs(f.Extrusion());
  TagCursor c(f);
  if (!c.Seek(91)) return;
  const long long count = c.Integer();
  std::vector<Path> paths;
  for (long long i = 0; i < count && c.Seek(92); ++i) {
    Path p;
    p.flags = c.Integer();
    if (p.flags & kPolyline) {
      p.points = PolylinePath(c, elevation.z);
    } else {
      const long long edges = c.Code() == 93 ? c.Integer() : 0;
      p.points = EdgePath(c, edges, elevation.z);
    }
    if (p.points.size() >= 3) paths.push_back(std::move(p));
  }
  if (paths.empty()) return;
  // Island detection: normal hatches every ring (even-odd); "outer" only the outermost and
  // external paths, "ignore" only the external ones; all when none is marked.
  const long long style = c.Seek(75) ? c.Integer() : 0;
  const long long keep = style == 2 ? kExternal : style == 1 ? (kExternal | kOutermost) : -1;
  std::vector<std::vector<Vec3>> rings;
  for (const Path& p : paths)
    if (keep == -1 || (p.flags & keep)) rings.push_back(p.points);
  if (rings.empty())
    for (const Path& p : paths) rings.push_back(p.points);

  const Style s = out.StyleOf(f, ctx);
  Style fill_style;
  if (GradientColour(f, s, ctx, out, fill_style)) return out.FillOut(out.BatchOf(fill_style, ctx), m, rings, false);
  Batch& b = out.BatchOf(s, ctx);
  if (f.Int(70) & 1) return out.FillOut(b, m, rings, false);

  std::vector<PatternLine> lines;
  if (c.Seek(78)) {
    const long long n = c.Integer();
    for (long long i = 0; i < n && c.Code() == 53; ++i) {
      PatternLine line;
      line.angle = c.Number() * kDegree;
      if (c.Code() == 43) line.base.x = c.Number();
      if (c.Code() == 44) line.base.y = c.Number();
      if (c.Code() == 45) line.offset.x = c.Number();
      if (c.Code() == 46) line.offset.y = c.Number();
      const long long dashes = c.Code() == 79 ? c.Integer() : 0;
      for (long long k = 0; k < dashes && c.Code() == 49; ++k) line.dashes.push_back(c.Number());
      lines.push_back(std::move(line));
    }
  }
  std::vector<std::vector<Vec2>> plane;
  for (const auto& r : rings) {
    plane.emplace_back();
    for (const Vec3& p : r) plane.back().push_back({p.x, p.y});
  }
  std::vector<Vec2> segments;
  if (lines.empty()) {   // a pattern without lines: its boundary
    for (const auto& r : rings) out.PolylineOut(b, m, r, true);
    return;
  }
  if (!PatternSegments(plane, lines, kMaxPatternSegments, segments)) {
    out.Note("hatch patterns too dense to draw are filled");
    return out.FillOut(b, m, rings, false);
  }
  if (!out.Budget(segments.size() / 2)) return;
  for (const Vec2& p : segments) b.segments.push_back(Plan(m.Apply({p.x, p.y, elevation.z})));
}

}  // namespace dvq::drawing
