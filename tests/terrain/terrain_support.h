// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Shared pieces of the ground-surface tests: point sets, the independent oracle (Python:
// scipy, matplotlib, exact rational arithmetic) and geometric checks of contour lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dvt/contours.h"
#include "dvt/surface.h"
#include "run_command.h"

namespace dvt::test {

struct Points {
  std::vector<double> x, y, z;
  void Add(double px, double py, double pz) {
    x.push_back(px);
    y.push_back(py);
    z.push_back(pz);
  }
  int size() const { return static_cast<int>(x.size()); }
  PointArrays arrays() const { return {x, y, z}; }
};

// Shortest text that reads back as the same double (Python's float() reads it exactly).
inline std::string Num(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Random positions in a square, elevations from a smooth terrain with a little noise.
inline Points RandomTerrain(int n, unsigned seed, double size = 1000, double x0 = 0, double y0 = 0) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0, size), noise(-0.05, 0.05);
  Points p;
  for (int i = 0; i < n; ++i) {
    const double x = u(rng), y = u(rng);
    const double z = 100 + 12 * std::sin(x / 170) * std::cos(y / 130) + 0.01 * x + noise(rng);
    p.Add(x0 + x, y0 + y, z);
  }
  return p;
}

// The oracle's input: the points (x y z) and the triangles, plus edges that need not be
// locally Delaunay.
inline std::string MeshText(const std::vector<Vertex>& vertices, const std::vector<Triangle>& triangles,
                            const std::vector<std::array<int, 2>>& constrained = {}) {
  std::string s = "points " + std::to_string(vertices.size()) + "\n";
  for (const Vertex& v : vertices) s += Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + "\n";
  s += "triangles " + std::to_string(triangles.size()) + "\n";
  for (const Triangle& t : triangles) s += std::to_string(t[0]) + " " + std::to_string(t[1]) + " " + std::to_string(t[2]) + "\n";
  s += "constrained " + std::to_string(constrained.size()) + "\n";
  for (const auto& e : constrained) s += std::to_string(e[0]) + " " + std::to_string(e[1]) + "\n";
  return s;
}

inline std::string PointsText(const Points& p) {
  std::string s = "points " + std::to_string(p.size()) + "\n";
  for (int i = 0; i < p.size(); ++i) s += Num(p.x[i]) + " " + Num(p.y[i]) + "\n";
  return s;
}

// Runs terrain_oracle.py COMMAND on a file holding `input`; its output.
inline std::string Oracle(const std::string& command, const std::string& input, const std::string& args = "") {
  char path[] = "/tmp/dvt-terrain-oracle-XXXXXX";
  const int fd = ::mkstemp(path);
  EXPECT_GE(fd, 0);
  if (fd < 0) return {};
  ::close(fd);
  std::ofstream(path) << input;
  const std::string script = std::string(std::getenv("DV_SOURCE_DIR")) + "/tests/terrain/terrain_oracle.py";
  const dvtest::CommandResult r =
      dvtest::RunCommand("/usr/bin/python3 '" + script + "' " + command + " " + path + " " + args + " 2>&1");
  ::unlink(path);
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

// Triangles as sorted index triples, for comparing triangulations.
inline std::set<std::array<int, 3>> TriangleSet(const std::vector<Triangle>& triangles) {
  std::set<std::array<int, 3>> s;
  for (Triangle t : triangles) {
    std::sort(t.begin(), t.end());
    s.insert(t);
  }
  return s;
}

// The elevation at (x, y) of the plane of the triangle holding it (within a margin of 1e-9 of its
// barycentric coordinates), found by looking at every triangle; none when no triangle holds it.
// `near_an_edge`, when given, says whether (x, y) lies within that margin of the triangle's edges.
inline std::optional<double> ElevationByScan(const Surface& s, double x, double y, bool* near_an_edge = nullptr) {
  if (near_an_edge) *near_an_edge = false;
  for (const Triangle& t : s.triangles()) {
    const Vertex &a = s.vertices()[t[0]], &b = s.vertices()[t[1]], &c = s.vertices()[t[2]];
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double u = ((x - a.x) * (c.y - a.y) - (y - a.y) * (c.x - a.x)) / d;
    const double w = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / d;
    const double margin = 1e-9;
    if (u >= -margin && w >= -margin && u + w <= 1 + margin) {
      if (near_an_edge && (u < margin || w < margin || u + w > 1 - margin)) *near_an_edge = true;
      return a.z + u * (b.z - a.z) + w * (c.z - a.z);
    }
  }
  return std::nullopt;
}

inline double Length(const Contour& c) {
  double l = 0;
  const std::size_t n = c.points.size();
  for (std::size_t i = 0; i + 1 < n; ++i) l += std::hypot(c.points[i + 1].x - c.points[i].x, c.points[i + 1].y - c.points[i].y);
  if (c.closed && n > 2) l += std::hypot(c.points[0].x - c.points[n - 1].x, c.points[0].y - c.points[n - 1].y);
  return l;
}

// Contours of one level.
inline std::vector<const Contour*> AtLevel(const ContourSet& set, double level) {
  std::vector<const Contour*> out;
  for (const Contour& c : set.contours)
    if (c.level == level) out.push_back(&c);
  return out;
}

// What every set of contour lines must satisfy: no piece without length, no repeated point in
// a row, no segment drawn twice, and no two segments crossing (touching at an end is allowed:
// contours of one level meet at a saddle or on the rim of a flat area).
inline void ExpectCleanContours(const ContourSet& set) {
  struct Seg {
    PlanPoint a, b;
  };
  std::vector<Seg> segs;
  std::set<std::array<double, 4>> seen;
  for (const Contour& c : set.contours) {
    ASSERT_GE(c.points.size(), 2u);
    EXPECT_GT(Length(c), 0);
    const std::size_t n = c.points.size(), m = c.closed ? n : n - 1;
    for (std::size_t i = 0; i < m; ++i) {
      const PlanPoint a = c.points[i], b = c.points[(i + 1) % n];
      EXPECT_FALSE(a.x == b.x && a.y == b.y) << "repeated point in the contour at " << c.level;
      std::array<double, 4> key = {a.x, a.y, b.x, b.y};
      if (std::make_pair(b.x, b.y) < std::make_pair(a.x, a.y)) key = {b.x, b.y, a.x, a.y};
      EXPECT_TRUE(seen.insert(key).second) << "segment drawn twice at level " << c.level;
      segs.push_back({a, b});
    }
  }
  // Proper crossings only: the interiors meet at one point that is no end of either segment.
  auto orient = [](PlanPoint p, PlanPoint q, PlanPoint r) {
    const double d = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    return (d > 0) - (d < 0);
  };
  std::vector<std::size_t> order(segs.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto lo = [&](std::size_t i) { return std::min(segs[i].a.x, segs[i].b.x); };
  auto hi = [&](std::size_t i) { return std::max(segs[i].a.x, segs[i].b.x); };
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) { return lo(i) < lo(j); });
  int crossings = 0;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const Seg& s = segs[order[k]];
    for (std::size_t m = k + 1; m < order.size() && lo(order[m]) <= hi(order[k]); ++m) {
      const Seg& t = segs[order[m]];
      const int o1 = orient(s.a, s.b, t.a), o2 = orient(s.a, s.b, t.b);
      const int o3 = orient(t.a, t.b, s.a), o4 = orient(t.a, t.b, s.b);
      if (o1 * o2 < 0 && o3 * o4 < 0) ++crossings;
    }
  }
  EXPECT_EQ(crossings, 0);
}

}  // namespace dvt::test
