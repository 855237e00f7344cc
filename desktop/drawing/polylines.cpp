// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/polylines.h"

#include <algorithm>
#include <cmath>

#include "drawing/curves.h"

namespace dvq::drawing {

namespace {

// A mitre reaches at most this many half widths from its vertex; sharper corners stay open.
constexpr double kMitreLimit = 4;

bool IsArc(double bulge) { return std::fabs(bulge) >= 1e-12 && std::isfinite(bulge); }

// The band of one segment. A straight band keeps its corners at fixed places (start left, end
// left, end right, start right; left of the direction of travel) so that neighbours can mitre.
struct Band {
  std::vector<Vec3> ring;
  bool straight = false;
  Vec3 direction;
};

Band StraightBand(Vec3 a, Vec3 c, double w0, double w1) {
  Band band;
  const double len = std::hypot(c.x - a.x, c.y - a.y);
  band.straight = true;
  band.direction = {(c.x - a.x) / len, (c.y - a.y) / len, 0};
  const Vec3 n{-band.direction.y, band.direction.x, 0};
  band.ring = {{a.x + n.x * w0 / 2, a.y + n.y * w0 / 2, a.z},
               {c.x + n.x * w1 / 2, c.y + n.y * w1 / 2, a.z},
               {c.x - n.x * w1 / 2, c.y - n.y * w1 / 2, a.z},
               {a.x - n.x * w0 / 2, a.y - n.y * w0 / 2, a.z}};
  return band;
}

Band ArcBand(Vec3 a, Vec3 c, double bulge, double w0, double w1) {
  const auto [centre, r, start, sweep] = ArcOfBulge(a, c, bulge);
  std::vector<Vec3> mid;
  AppendArcPoints(mid, centre, {1, 0, 0}, {0, 1, 0}, start, start + sweep, true);   // unit directions
  Band band;
  const size_t n = mid.size();
  for (size_t i = 0; i < n; ++i) {   // outer edge, from start to end
    const double w = w0 + (w1 - w0) * static_cast<double>(i) / static_cast<double>(n - 1);
    const double rr = r + w / 2;
    band.ring.push_back({centre.x + (mid[i].x - centre.x) * rr, centre.y + (mid[i].y - centre.y) * rr, a.z});
  }
  for (size_t i = n; i-- > 0;) {   // inner edge, back
    const double w = w0 + (w1 - w0) * static_cast<double>(i) / static_cast<double>(n - 1);
    const double rr = std::max(0.0, r - w / 2);
    band.ring.push_back({centre.x + (mid[i].x - centre.x) * rr, centre.y + (mid[i].y - centre.y) * rr, a.z});
  }
  return band;
}

// Where the line through p along d meets the line through q along e; false when parallel.
bool Meet(Vec3 p, Vec3 d, Vec3 q, Vec3 e, Vec3& at) {
  const double den = d.x * e.y - d.y * e.x;
  if (std::fabs(den) < 1e-9) return false;
  const double t = ((q.x - p.x) * e.y - (q.y - p.y) * e.x) / den;
  at = {p.x + d.x * t, p.y + d.y * t, p.z};
  return true;
}

// Joins the straight bands `first` (ending at vertex `v`) and `second` (starting there).
void Mitre(Band& first, Band& second, Vec3 v) {
  if (!first.straight || !second.straight) return;
  Vec3 left, right;
  if (!Meet(first.ring[0], first.direction, second.ring[0], second.direction, left) ||
      !Meet(first.ring[3], first.direction, second.ring[3], second.direction, right))
    return;
  const double half = std::max({std::hypot(first.ring[1].x - v.x, first.ring[1].y - v.y),
                                std::hypot(second.ring[0].x - v.x, second.ring[0].y - v.y)});
  const double reach = kMitreLimit * half;
  if (std::hypot(left.x - v.x, left.y - v.y) > reach || std::hypot(right.x - v.x, right.y - v.y) > reach) return;
  first.ring[1] = second.ring[0] = left;
  first.ring[2] = second.ring[3] = right;
}

double SignedArea(const std::vector<Vec3>& r) {
  double a = 0;
  for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += (r[j].x - r[i].x) * (r[j].y + r[i].y);
  return a / 2;
}

}  // namespace

void DrawPolyline2d(EntityOutput& out, Batch& b, const Affine& m, const std::vector<PolyVertex>& v, bool closed) {
  const size_t n = v.size();
  const size_t segments = n < 2 ? 0 : closed && n > 2 ? n : n - 1;
  std::vector<Band> bands;   // one per wide segment, in order
  std::vector<size_t> band_segment;
  for (size_t i = 0; i < segments; ++i) {
    const PolyVertex& a = v[i];
    const PolyVertex& c = v[(i + 1) % n];
    const bool zero_length = a.p.x == c.p.x && a.p.y == c.p.y;
    const double w0 = std::fabs(a.start_width), w1 = std::fabs(a.end_width);
    if (w0 > 0 || w1 > 0) {
      if (zero_length) continue;
      bands.push_back(IsArc(a.bulge) ? ArcBand(a.p, c.p, a.bulge, w0, w1) : StraightBand(a.p, c.p, w0, w1));
      band_segment.push_back(i);
      continue;
    }
    if (!IsArc(a.bulge)) {
      out.Segment(b, m, a.p, c.p);
      continue;
    }
    if (zero_length) continue;
    const auto [centre, r, start, sweep] = ArcOfBulge(a.p, c.p, a.bulge);
    const double t0 = sweep > 0 ? start : start + sweep;
    out.ArcOut(b, m, centre, {r, 0, 0}, {0, r, 0}, t0, t0 + std::fabs(sweep));
  }
  if (bands.empty()) return;
  for (size_t k = 0; k + 1 < bands.size(); ++k)
    if (band_segment[k + 1] == band_segment[k] + 1) Mitre(bands[k], bands[k + 1], v[band_segment[k + 1]].p);
  if (closed && bands.size() > 1 && band_segment.front() == 0 && band_segment.back() == segments - 1)
    Mitre(bands.back(), bands.front(), v[0].p);
  std::vector<std::vector<Vec3>> rings;
  rings.reserve(bands.size());
  for (Band& band : bands) {
    // Counter-clockwise in the world, so that overlapping bands stay filled under non-zero.
    std::vector<Vec3> world;
    for (const Vec3& p : band.ring) world.push_back(m.Apply(p));
    if (SignedArea(world) < 0) std::reverse(band.ring.begin(), band.ring.end());
    rings.push_back(std::move(band.ring));
  }
  out.FillOut(b, m, rings, true);
}

}  // namespace dvq::drawing
