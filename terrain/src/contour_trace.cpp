// SPDX-License-Identifier: GPL-3.0-or-later
#include "contour_trace.h"

#include <algorithm>

namespace dvt::detail {

namespace {

// Ground classes around a vertex at the level: below, flat at the level, above; and beyond the
// edge of the surface.
constexpr int kBelow = -1, kFlat = 0, kAbove = 1, kOutside = 7;

int SignOf(int v) { return (v > 0) - (v < 0); }

}  // namespace

ContourTracer::ContourTracer(const Mesh& mesh)
    : mesh_(mesh), tri_stamp_(mesh.size(), 0), edge_stamp_(3 * static_cast<std::size_t>(mesh.size()), 0) {}

int ContourTracer::Sign(int v) const {
  const double z = mesh_.vertices[v].z;
  return z > level_ ? kAbove : z < level_ ? kBelow : kFlat;
}

// The triangle segment of t, from a to b; `vote` tells whether going from a to b higher ground
// lies on the left (+1) or right (-1). Corners c0, c1, c2 counter-clockwise with signs s0..s2:
// - one corner ck at the level, the other two on opposite sides: from ck to the crossing of the
//   opposite edge; c(k+1) lies to the right of that way, c(k+2) to the left;
// - no corner at the level and ck alone on its side: from the crossing of the edge opposite
//   c(k+1) to that of the edge opposite c(k+2); ck lies to the right of that way.
bool ContourTracer::TriangleSegment(int t, Node& a, Node& b, int& vote) const {
  const auto& c = mesh_.corner[t];
  const int s[3] = {Sign(c[0]), Sign(c[1]), Sign(c[2])};
  const int zeros = (s[0] == 0) + (s[1] == 0) + (s[2] == 0);
  if (zeros == 1) {
    const int k = s[0] == 0 ? 0 : s[1] == 0 ? 1 : 2;
    if (s[Next(k)] * s[Prev(k)] != -1) return false;
    a = {c[k], -1, -1};
    b = {-1, t, k};
    vote = s[Prev(k)];
    return true;
  }
  if (zeros != 0 || (s[0] == s[1] && s[1] == s[2])) return false;
  const int k = s[0] != s[1] && s[0] != s[2] ? 0 : s[1] != s[0] && s[1] != s[2] ? 1 : 2;
  a = {-1, t, Next(k)};
  b = {-1, t, Prev(k)};
  vote = -s[k];
  return true;
}

// Whether edge i of t (from corner i+1 to corner i+2, t on its left) is an edge segment:
// both ends at the level and a triangle beside it that is not flat. `canonical` names it the
// same from both sides; `vote` is for the way from corner i+1 to corner i+2.
bool ContourTracer::EdgeSegment(int t, int i, int& canonical, int& vote) const {
  const auto& c = mesh_.corner[t];
  if (Sign(c[Next(i)]) != kFlat || Sign(c[Prev(i)]) != kFlat) return false;
  const int left = Sign(c[i]);
  const int u = mesh_.KeptNeighbour(t, i);
  if (u == kNoTriangle) {
    if (left == kFlat) return false;
    canonical = 3 * t + i;
    vote = left;
    return true;
  }
  const int j = mesh_.EdgeTowards(u, t);
  const int right = Sign(mesh_.corner[u][j]);
  if (left == kFlat && right == kFlat) return false;
  canonical = std::min(3 * t + i, 3 * u + j);
  vote = SignOf(left - right);
  return true;
}

bool ContourTracer::SameNode(const Node& a, const Node& b) const {
  if (a.vertex >= 0 || b.vertex >= 0) return a.vertex == b.vertex;
  const auto& ca = mesh_.corner[a.t];
  const auto& cb = mesh_.corner[b.t];
  const int a1 = ca[Next(a.i)], a2 = ca[Prev(a.i)], b1 = cb[Next(b.i)], b2 = cb[Prev(b.i)];
  return (a1 == b1 && a2 == b2) || (a1 == b2 && a2 == b1);
}

// A crossing is always computed from the lower end of its edge, whichever triangle asks, so
// both sides get the same double, and crossings of higher levels lie further along the edge.
PlanPoint ContourTracer::Position(const Node& n) const {
  if (n.vertex >= 0) return {mesh_.vertices[n.vertex].x, mesh_.vertices[n.vertex].y};
  const auto& c = mesh_.corner[n.t];
  const Vertex* lo = &mesh_.vertices[c[Next(n.i)]];
  const Vertex* hi = &mesh_.vertices[c[Prev(n.i)]];
  if (lo->z > hi->z) std::swap(lo, hi);
  const double f = (level_ - lo->z) / (hi->z - lo->z);
  return {lo->x + f * (hi->x - lo->x), lo->y + f * (hi->y - lo->y)};
}

// The triangles around `vertex` that can be reached from t0 across kept triangles, counter-
// clockwise: from the clockwise-most one when the fan meets the edge of the surface, else from
// the lowest-numbered one (so the pairing does not depend on where a piece arrived).
void ContourTracer::GatherFan(int vertex, int t0) {
  auto at = [&](int t) {
    const auto& c = mesh_.corner[t];
    return c[0] == vertex ? 0 : c[1] == vertex ? 1 : 2;
  };
  int t = t0;
  bool closed = false;
  for (int guard = 0; guard < mesh_.size(); ++guard) {
    const int before = mesh_.KeptNeighbour(t, Prev(at(t)));
    if (before == kNoTriangle) break;
    if (before == t0) {
      closed = true;
      break;
    }
    t = before;
  }
  fan_.clear();
  const int first = t;
  do {
    fan_.push_back(t);
    t = mesh_.KeptNeighbour(t, Next(at(t)));
  } while (t != kNoTriangle && t != first && fan_.size() <= static_cast<std::size_t>(mesh_.size()));
  fan_closed_ = closed;
  if (closed) std::rotate(fan_.begin(), std::min_element(fan_.begin(), fan_.end()), fan_.end());
}

bool ContourTracer::Partner(int vertex, const Seg& arrival, Seg& next, Node& far, int& vote) {
  GatherFan(vertex, arrival.on_edge ? arrival.id / 3 : arrival.id);
  // The segments around the vertex in counter-clockwise order, with the ground on each side.
  spokes_.clear();
  int ground = kOutside;  // class of the ground just passed
  for (int t : fan_) {
    const auto& c = mesh_.corner[t];
    const int k = c[0] == vertex ? 0 : c[1] == vertex ? 1 : 2;
    const int sp = Sign(c[Next(k)]), sq = Sign(c[Prev(k)]);
    const int first = sp * sq == -1 ? sp : sp != kFlat ? sp : sq;
    int canonical = 0, v = 0;
    if (EdgeSegment(t, Prev(k), canonical, v)) spokes_.push_back({{true, canonical}, {c[Next(k)], -1, -1}, v, ground, first});
    if (sp * sq == -1) {
      spokes_.push_back({{false, t}, {-1, t, k}, sq, sp, sq});
      ground = sq;
    } else {
      ground = first;
    }
  }
  if (!fan_closed_) {
    const int t = fan_.back();
    const auto& c = mesh_.corner[t];
    const int k = c[0] == vertex ? 0 : c[1] == vertex ? 1 : 2;
    int canonical = 0, v = 0;
    if (EdgeSegment(t, Next(k), canonical, v)) spokes_.push_back({{true, canonical}, {c[Prev(k)], -1, -1}, -v, ground, kOutside});
  } else if (!spokes_.empty() && spokes_.front().left == kOutside) {
    spokes_.front().left = ground;  // the turn closes: what precedes the first is what ends it
  }

  // Sectors between neighbouring segments, and the pairing across them by priority.
  const int n = static_cast<int>(spokes_.size());
  partner_.assign(n, -1);
  const int sectors = fan_closed_ ? n : n - 1;
  auto oriented = [&](int s) { return spokes_[s].left != spokes_[s].right; };
  for (int pass = 0; pass < 3; ++pass) {
    for (int s = 0; s < sectors; ++s) {
      const int a = s, b = (s + 1) % n;
      const int cls = spokes_[a].right;
      const int priority = cls == kFlat ? 0 : oriented(a) && oriented(b) ? 1 : 2;
      if (priority != pass || a == b || partner_[a] >= 0 || partner_[b] >= 0) continue;
      partner_[a] = b;
      partner_[b] = a;
    }
  }
  for (int s = 0; s < n; ++s) {
    if (!(spokes_[s].seg == arrival)) continue;
    if (partner_[s] < 0) return false;
    const Spoke& p = spokes_[partner_[s]];
    next = p.seg;
    far = p.far;
    vote = p.vote;
    return true;
  }
  return false;
}

// The segment after `cur` at its end `at`, with its far end and its vote for that way.
bool ContourTracer::Step(const Seg& cur, const Node& at, Seg& next, Node& far, int& vote) {
  if (at.vertex >= 0) return Partner(at.vertex, cur, next, far, vote);
  const int u = mesh_.KeptNeighbour(at.t, at.i);
  if (u == kNoTriangle) return false;  // the edge of the surface
  Node a, b;
  int v = 0;
  if (!TriangleSegment(u, a, b, v)) return false;  // not reached: the edge's ends differ in sign
  next = {false, u};
  if (SameNode(a, at)) {
    far = b;
    vote = v;
  } else {
    far = a;
    vote = -v;
  }
  return true;
}

bool ContourTracer::Visited(const Seg& s) const {
  return (s.on_edge ? edge_stamp_[s.id] : tri_stamp_[s.id]) == stamp_;
}

void ContourTracer::Mark(const Seg& s) { (s.on_edge ? edge_stamp_[s.id] : tri_stamp_[s.id]) = stamp_; }

void ContourTracer::Follow(const Seg& start, const Node& a, const Node& b, int vote, std::vector<Piece>& pieces) {
  Mark(start);
  int direction = vote;
  forward_.assign({a, b});
  backward_.clear();
  bool closed = false;
  Seg cur = start, next;
  Node at = b, far;
  int v = 0;
  while (Step(cur, at, next, far, v)) {
    if (next == start) {
      closed = true;
      break;
    }
    if (Visited(next)) break;
    Mark(next);
    forward_.push_back(far);
    if (direction == 0) direction = v;
    cur = next;
    at = far;
  }
  if (!closed) {
    cur = start;
    at = a;
    while (Step(cur, at, next, far, v)) {
      if (Visited(next)) break;
      Mark(next);
      backward_.push_back(far);
      if (direction == 0) direction = -v;
      cur = next;
      at = far;
    }
  }

  Piece piece;
  piece.points.reserve(backward_.size() + forward_.size());
  auto add = [&](const Node& n) {
    const PlanPoint p = Position(n);
    if (piece.points.empty() || p.x != piece.points.back().x || p.y != piece.points.back().y) piece.points.push_back(p);
  };
  for (auto it = backward_.rbegin(); it != backward_.rend(); ++it) add(*it);
  for (const Node& n : forward_) add(n);
  if (closed) {
    const PlanPoint f = piece.points.front(), l = piece.points.back();
    if (piece.points.size() > 1 && f.x == l.x && f.y == l.y) piece.points.pop_back();
    // Rounding in a sliver may leave a ring of two points: a line there and back is one line.
    closed = piece.points.size() >= 3;
  }
  if (piece.points.size() < 2) return;
  if (direction < 0) std::reverse(piece.points.begin(), piece.points.end());
  piece.closed = closed;
  pieces.push_back(std::move(piece));
}

void ContourTracer::Trace(double level, std::span<const int> candidates, std::vector<Piece>& pieces) {
  level_ = level;
  ++stamp_;
  for (int t : candidates) {
    Node a, b;
    int vote = 0;
    if (tri_stamp_[t] != stamp_ && TriangleSegment(t, a, b, vote)) Follow({false, t}, a, b, vote, pieces);
    for (int i = 0; i < 3; ++i) {
      int canonical = 0;
      if (!EdgeSegment(t, i, canonical, vote) || edge_stamp_[canonical] == stamp_) continue;
      const auto& c = mesh_.corner[t];
      Follow({true, canonical}, {c[Next(i)], -1, -1}, {c[Prev(i)], -1, -1}, vote, pieces);
    }
  }
}

}  // namespace dvt::detail
