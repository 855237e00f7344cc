// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/hatch_pattern.h"

#include <algorithm>
#include <cmath>

namespace dvq::drawing {

namespace {

// A boundary edge in the coordinates of one family: t along the lines, s across them.
struct Edge {
  // t and s of the edge's start (0) and end (1).
  double t0, s0, t1, s1;
  double low() const { return std::min(s0, s1); }
  double high() const { return std::max(s0, s1); }
};

}  // namespace

// For each family the boundary is turned into the family's own frame; the lines are then walked in
// order of s, keeping the edges that span the current line active. Their crossings, sorted along
// the line, are paired under the even-odd rule.
bool PatternSegments(const std::vector<std::vector<Vec2>>& rings, const std::vector<PatternLine>& lines,
                     std::size_t max_segments, std::vector<Vec2>& segments) {
  std::vector<Vec2> found;
  std::size_t count = 0;
  std::vector<double> cuts;
  for (const PatternLine& line : lines) {
    const double dx = std::cos(line.angle), dy = std::sin(line.angle);
    auto t_of = [&](Vec2 p) { return (p.x - line.base.x) * dx + (p.y - line.base.y) * dy; };
    auto s_of = [&](Vec2 p) { return -(p.x - line.base.x) * dy + (p.y - line.base.y) * dx; };
    // With angle 0 and offset (0.5, 2), lines lie 2 apart and each starts its dashes 0.5 further
    // along than the one below.
    const double spacing = -line.offset.x * dy + line.offset.y * dx;   // across, from one line to the next
    const double shift = line.offset.x * dx + line.offset.y * dy;       // along, from one origin to the next
    std::vector<Edge> edges;
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const auto& ring : rings) {
      // j trails i, so every ring is closed from its last point back to its first.
      for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        Edge e{t_of(ring[j]), s_of(ring[j]), t_of(ring[i]), s_of(ring[i])};
        if (e.s0 == e.s1) continue;   // along the lines: never crossed
        lo = std::min(lo, e.low());
        hi = std::max(hi, e.high());
        edges.push_back(e);
      }
    }
    if (edges.empty() || !(std::fabs(spacing) > 0)) continue;
    // The integer line numbers whose s = k * spacing falls within [lo, hi]. The min and max also
    // cover a negative spacing. For lo = -3, hi = 7 and spacing 2: k runs from -1 to 3.
    double kfirst = std::ceil(std::min(lo / spacing, hi / spacing));
    double klast = std::floor(std::max(lo / spacing, hi / spacing));
    // Checked before walking, so a dense pattern fails early; the negation also rejects NaN.
    if (!(klast - kfirst < static_cast<double>(max_segments))) return false;
    if (spacing < 0) std::swap(kfirst, klast);   // walk the lines by growing s
    const double step = spacing < 0 ? -1 : 1;
    // Sorted by lower s, so edges join the active list in order as s grows. An edge leaves once
    // its top is at or below the line.
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.low() < b.low(); });
    std::vector<const Edge*> active;
    size_t next = 0;
    double pattern = 0;
    for (double d : line.dashes) pattern += std::fabs(d);
    const bool dashed = !line.dashes.empty() && pattern > 0;
    for (double k = kfirst; step > 0 ? k <= klast : k >= klast; k += step) {
      const double s = k * spacing;
      while (next < edges.size() && edges[next].low() <= s) active.push_back(&edges[next++]);
      active.erase(std::remove_if(active.begin(), active.end(), [&](const Edge* e) { return e->high() <= s; }),
                   active.end());
      cuts.clear();
      // The half-open test counts a vertex that lies exactly on the line for only one of its two
      // edges.
      for (const Edge* e : active)   // crossed where exactly one end lies above the line
        if ((e->s0 > s) != (e->s1 > s)) cuts.push_back(e->t0 + (s - e->s0) * (e->t1 - e->t0) / (e->s1 - e->s0));
      std::sort(cuts.begin(), cuts.end());
      const double origin = k * shift;
      auto emit = [&](double a, double b) {
        found.push_back({line.base.x + a * dx - s * dy, line.base.y + a * dy + s * dx});
        found.push_back({line.base.x + b * dx - s * dy, line.base.y + b * dy + s * dx});
        return ++count <= max_segments;
      };
      // Sorted crossings pair up as inside spans: first to second, third to fourth; between them
      // lies outside.
      for (size_t c = 0; c + 1 < cuts.size(); c += 2) {
        const double a = cuts[c], b = cuts[c + 1];
        if (!dashed) {
          if (b > a && !emit(a, b)) return false;
          continue;
        }
        // Repeats of the dash pattern from the line's origin that reach into [a, b].
        if ((b - a) / pattern > static_cast<double>(max_segments)) return false;
        // Snaps back to the start of the repeat at or before a, counted from this line's own
        // origin, so the dashes stay in step along the line. With origin 0, pattern 3 and a = 7.5,
        // x starts at 6.
        double x = origin + std::floor((a - origin) / pattern) * pattern;
        while (x <= b) {
          for (double dash : line.dashes) {
            const double len = std::fabs(dash);
            if (dash > 0) {
              const double from = std::max(a, x), to = std::min(b, x + len);
              if (to > from && !emit(from, to)) return false;
            } else if (dash == 0 && x >= a && x <= b && !emit(x, x)) {
              return false;
            }
            x += len;
          }
        }
      }
    }
  }
  // Results are gathered in `found` and appended only on success, so a false return leaves
  // `segments` untouched.
  segments.insert(segments.end(), found.begin(), found.end());
  return true;
}

}  // namespace dvq::drawing
