// SPDX-License-Identifier: GPL-3.0-or-later
// Contour lines: against analytic surfaces whose contours are known exactly (a plane on two
// integer lattices, a cone, a saddle), the degenerate cases a surveyor meets (vertices and
// edges on a level, flat areas at a level), and matplotlib's tricontour on random terrains.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <numbers>
#include <sstream>

#include "dvt/contours.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

// A lattice of points a*u + b*w with u = (2, -2), w = (3, 1): its Delaunay triangulation is
// unique (its triangles are acute), with edges along u, w and w - u.
struct Lattice {
  int a_max, b_max;
  static PlanPoint At(int a, int b) { return {2.0 * a + 3.0 * b, -2.0 * a + b}; }
};

// Signed area: positive for a counter-clockwise ring.
double SignedArea(const Contour& c) {
  double s = 0;
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    const PlanPoint p = c.points[i], q = c.points[(i + 1) % c.points.size()];
    s += p.x * q.y - q.x * p.y;
  }
  return s / 2;
}

TEST(Contours, PlaneOnALatticeGivesOneStraightLinePerLevel) {
  // z = x + y = 4b: every fourth level runs along a row of lattice edges, the others cross them.
  // Each contour is the line x + y = h across the parallelogram, A * |u| long.
  const int A = 6, B = 5;
  Points p;
  for (int a = 0; a <= A; ++a)
    for (int b = 0; b <= B; ++b) {
      const PlanPoint q = Lattice::At(a, b);
      p.Add(q.x, q.y, q.x + q.y);
    }
  const Surface s = Surface::Build(p.arrays());
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  const ContourSet set = TraceContours(s, {1.0, 4});
  ASSERT_EQ(set.problem, ContourProblem::kNone);
  EXPECT_EQ(set.level_count, 4u * B + 1);
  ASSERT_EQ(set.contours.size(), 4u * B + 1);
  for (std::size_t k = 0; k < set.contours.size(); ++k) {
    const Contour& c = set.contours[k];
    SCOPED_TRACE(c.level);
    EXPECT_EQ(c.level, static_cast<double>(k));
    EXPECT_EQ(c.major, k % 4 == 0);
    EXPECT_FALSE(c.closed);
    EXPECT_NEAR(test::Length(c), A * 2 * std::numbers::sqrt2, 1e-12);
    for (const PlanPoint& q : c.points) EXPECT_NEAR(q.x + q.y, c.level, 1e-12);
    // Higher ground (north-east) on the left: the line runs towards growing x.
    EXPECT_LT(c.points.front().x, c.points.back().x);
  }
  test::ExpectCleanContours(set);
}

TEST(Contours, PlaneOnASquareGridFollowsItsDiagonals) {
  // z = x + y on the integer grid 0..N, the diagonals x + y = c given as breaklines so that
  // every level at an integer runs along grid diagonals through grid points. The contour at h
  // is sqrt(2) * min(h, 2N - h) long; the corners (0, 0) and (N, N) are a pit and a summit
  // exactly at a level and give nothing.
  const int N = 8;
  Points p;
  std::vector<Breakline> diagonals(2 * N + 1);
  for (int i = 0; i <= N; ++i)
    for (int j = 0; j <= N; ++j) {
      diagonals[i + j].points.push_back(p.size());
      p.Add(i, j, i + j);
    }
  SurfaceOptions o;
  o.breaklines = diagonals;
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  const ContourSet set = TraceContours(s, {0.5, 2});
  ASSERT_EQ(set.problem, ContourProblem::kNone);
  EXPECT_EQ(set.level_count, 4u * N + 1);
  for (int k = 0; k <= 4 * N; ++k) {
    const double h = 0.5 * k;
    SCOPED_TRACE(h);
    const auto at = test::AtLevel(set, h);
    if (k == 0 || k == 4 * N) {
      EXPECT_TRUE(at.empty());
      continue;
    }
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(test::Length(*at[0]), std::numbers::sqrt2 * std::min(h, 2 * N - h), 1e-12);
    EXPECT_EQ(at[0]->major, k % 2 == 0);
  }
  test::ExpectCleanContours(set);
}

TEST(Contours, ConeGivesOneClosedRingPerLevel) {
  // A peak at 10 with 5 rings of 24 points, each ring 2 lower. At a ring's level the contour
  // is the ring polygon; between rings it is checked against matplotlib.
  const int kRings = 5, kSpokes = 24;
  Points p;
  p.Add(0, 0, 10);
  for (int r = 1; r <= kRings; ++r)
    for (int k = 0; k < kSpokes; ++k) {
      const double a = 2 * std::numbers::pi * k / kSpokes;
      p.Add(r * std::cos(a), r * std::sin(a), 10 - 2 * r);
    }
  const Surface s = Surface::Build(p.arrays());
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  const ContourSet set = TraceContours(s, {1.0, 2});
  ASSERT_EQ(set.problem, ContourProblem::kNone);
  EXPECT_TRUE(test::AtLevel(set, 10).empty());  // the summit exactly at a level
  std::string levels;
  for (int h = 0; h < 10; ++h) {
    SCOPED_TRACE(h);
    const auto at = test::AtLevel(set, h);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_TRUE(at[0]->closed);
    EXPECT_GT(SignedArea(*at[0]), 0);  // counter-clockwise: the higher inside on the left
    if (h % 2 == 0) {
      const double r = (10 - h) / 2.0;
      EXPECT_NEAR(test::Length(*at[0]), kSpokes * 2 * r * std::sin(std::numbers::pi / kSpokes), 1e-12);
    } else {
      levels += ' ';
      levels += std::to_string(h);
    }
  }
  std::istringstream mpl(test::Oracle("contours", test::MeshText(s.vertices(), s.triangles()), levels));
  double level, length;
  int pieces, closed;
  while (mpl >> level >> pieces >> closed >> length) {
    const auto at = test::AtLevel(set, level);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_NEAR(test::Length(*at[0]), length, 1e-12 * length);
  }
  test::ExpectCleanContours(set);
}

// Flat areas exactly at a level, on the lattice: the pad is the parallelogram a, b in 3..7.
TEST(Contours, AFlatAreaAtALevelIsOutlinedByOneRing) {
  const double kPadLevel = 10;
  const double kOutline = 2 * 4 * (2 * std::numbers::sqrt2) + 2 * 4 * std::sqrt(10.0);
  auto outside = [](int a, int b) { return std::max({3 - a, a - 7, 3 - b, b - 7, 0}); };
  struct Case {
    const char* name;
    double (*ground)(int a, int b, int distance);  // elevation outside the pad
    std::size_t pieces;                            // at the pad's level
  };
  const Case cases[] = {
      {"building pad above lower ground", [](int, int, int d) { return 10.0 - d; }, 1},
      {"water surface in higher ground", [](int, int, int d) { return 10.0 + d; }, 1},
      {"pad cut into a slope", [](int, int b, int) { return 10.0 + (b - 5) + 0.5; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points p;
    for (int a = 0; a <= 10; ++a)
      for (int b = 0; b <= 10; ++b) {
        const PlanPoint q = Lattice::At(a, b);
        const int d = outside(a, b);
        p.Add(q.x, q.y, d == 0 ? kPadLevel : c.ground(a, b, d));
      }
    const Surface s = Surface::Build(p.arrays());
    ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
    const ContourSet set = TraceContours(s, {1.0, 5});
    ASSERT_EQ(set.problem, ContourProblem::kNone);
    const auto at = test::AtLevel(set, kPadLevel);
    ASSERT_EQ(at.size(), c.pieces);
    int rings = 0;
    for (const Contour* k : at) {
      if (!k->closed) continue;
      ++rings;
      EXPECT_NEAR(test::Length(*k), kOutline, 1e-12);
      // The ring runs along the pad's edge: every point is a corner of the pad's outline.
      for (const PlanPoint& q : k->points) {
        bool on_pad_edge = false;
        for (int a = 3; a <= 7; ++a)
          for (int b = 3; b <= 7; ++b)
            if (outside(a, b) == 0 && (a == 3 || a == 7 || b == 3 || b == 7) && Lattice::At(a, b).x == q.x &&
                Lattice::At(a, b).y == q.y)
              on_pad_edge = true;
        EXPECT_TRUE(on_pad_edge) << q.x << " " << q.y;
      }
    }
    EXPECT_EQ(rings, 1);
    test::ExpectCleanContours(set);
  }
}

TEST(Contours, ContoursMeetingAtASaddleTouchWithoutCrossing) {
  // z = x^2 - y^2 on the grid -5..5, its two diagonals given as breaklines: the contour at 0 is
  // both diagonals, meeting at the saddle point in the middle.
  Points p;
  Breakline rising{"D1", {}}, falling{"D2", {}};
  for (int i = -5; i <= 5; ++i)
    for (int j = -5; j <= 5; ++j) {
      if (i == j) rising.points.push_back(p.size());
      p.Add(i, j, i * i - j * j);
    }
  for (int i = -5; i <= 5; ++i) falling.points.push_back((i + 5) * 11 + (5 - i));
  SurfaceOptions o;
  o.breaklines = {rising, falling};
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  ASSERT_TRUE(s.report().crossings.empty());  // they cross at a survey point
  const ContourSet set = TraceContours(s, {1.0, 5});
  ASSERT_EQ(set.problem, ContourProblem::kNone);
  const auto zero = test::AtLevel(set, 0);
  ASSERT_EQ(zero.size(), 2u);
  for (const Contour* c : zero) {
    EXPECT_FALSE(c->closed);
    EXPECT_NEAR(test::Length(*c), 10 * std::numbers::sqrt2, 1e-12);
    bool through_saddle = false;
    for (const PlanPoint& q : c->points) through_saddle |= q.x == 0 && q.y == 0;
    EXPECT_TRUE(through_saddle);
  }
  test::ExpectCleanContours(set);
}

TEST(Contours, LevelsAreDecimalMultiplesOfTheInterval) {
  // A vertex surveyed at 0.3 lies on the third level of interval 0.1 (3 * 0.1 is not 0.3 in
  // binary, the level is).
  Points p;
  p.Add(0, 0, 0.2);
  p.Add(0, 2, 0.4);
  p.Add(1, 1, 0.3);
  p.Add(2, 0, 0.2);
  p.Add(2, 2, 0.4);
  const Surface s = Surface::Build(p.arrays());
  const ContourSet set = TraceContours(s, {0.1, 5});
  ASSERT_EQ(set.problem, ContourProblem::kNone);
  ASSERT_EQ(set.contours.size(), 3u);  // the bottom edge at 0.2, the top edge at 0.4, and 0.3
  const auto at = test::AtLevel(set, 0.3);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_EQ(at[0]->step, 3);
  bool through_vertex = false;
  for (const PlanPoint& q : at[0]->points) through_vertex |= q.x == 1 && q.y == 1;
  EXPECT_TRUE(through_vertex);
}

TEST(Contours, RandomTerrainsMatchMatplotlib) {
  struct Case {
    const char* name;
    int n;
    unsigned seed;
    double interval;
    std::optional<double> max_edge;
  };
  const Case cases[] = {
      {"half metre", 1500, 41, 0.5, std::nullopt},
      {"quarter metre, few points", 200, 42, 0.25, std::nullopt},
      {"trimmed by a maximum edge", 1500, 43, 0.5, 35.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Points p = test::RandomTerrain(c.n, c.seed);
    SurfaceOptions o;
    o.max_edge = c.max_edge;
    const Surface s = Surface::Build(p.arrays(), o);
    ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
    const ContourSet set = TraceContours(s, {c.interval, 5});
    ASSERT_EQ(set.problem, ContourProblem::kNone);
    double z_min = std::numeric_limits<double>::infinity(), z_max = -z_min;
    for (const Triangle& t : s.triangles())
      for (int v : t) z_min = std::min(z_min, p.z[v]), z_max = std::max(z_max, p.z[v]);
    std::string levels;
    for (double k = std::ceil(z_min / c.interval); k * c.interval <= z_max; ++k) {
      levels += ' ';
      levels += test::Num(k * c.interval);
    }
    std::istringstream mpl(test::Oracle("contours", test::MeshText(s.vertices(), s.triangles()), levels));
    double level, length;
    int pieces, closed;
    std::size_t compared = 0;
    while (mpl >> level >> pieces >> closed >> length) {
      SCOPED_TRACE(level);
      const auto at = test::AtLevel(set, level);
      double ours = 0;
      int ours_closed = 0;
      for (const Contour* k : at) ours += test::Length(*k), ours_closed += k->closed;
      EXPECT_EQ(static_cast<int>(at.size()), pieces);
      EXPECT_EQ(ours_closed, closed);
      EXPECT_NEAR(ours, length, 1e-9 * std::max(1.0, length));
      ++compared;
    }
    EXPECT_EQ(compared, set.level_count);
    test::ExpectCleanContours(set);
  }
}

// The contour at a level as loose pieces, triangle by triangle: the part of each triangle at the
// level when it is a segment, and each edge at the level beside a triangle that is not flat.
// Its total length is what the traced lines must add up to, without loss and without overlap.
double LooseLength(const Surface& s, double h) {
  double total = 0;
  std::set<std::pair<int, int>> edges;
  std::map<std::pair<int, int>, int> nonflat_beside;
  const auto& v = s.vertices();
  for (const Triangle& t : s.triangles()) {
    int sign[3];
    for (int k = 0; k < 3; ++k) sign[k] = (v[t[k]].z > h) - (v[t[k]].z < h);
    const int zeros = (sign[0] == 0) + (sign[1] == 0) + (sign[2] == 0);
    for (int k = 0; k < 3; ++k) {
      const std::pair<int, int> e = std::minmax(t[k], t[(k + 1) % 3]);
      if (sign[k] == 0 && sign[(k + 1) % 3] == 0) {
        edges.insert(e);
        nonflat_beside[e] += zeros < 3;
      }
    }
    // Points of the triangle at the level inside its edges or at its corners.
    std::vector<PlanPoint> at;
    for (int k = 0; k < 3; ++k) {
      const Vertex &a = v[t[k]], &b = v[t[(k + 1) % 3]];
      if (sign[k] == 0) at.push_back({a.x, a.y});
      if (sign[k] * sign[(k + 1) % 3] < 0) {
        const double f = (h - a.z) / (b.z - a.z);
        at.push_back({a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)});
      }
    }
    if (zeros < 2 && at.size() == 2) total += std::hypot(at[1].x - at[0].x, at[1].y - at[0].y);
  }
  for (const auto& e : edges)
    if (nonflat_beside[e] > 0) total += std::hypot(v[e.first].x - v[e.second].x, v[e.first].y - v[e.second].y);
  return total;
}

TEST(Contours, TerracedElevationsLoseNoSegmentAndDrawNoneTwice) {
  // Elevations rounded to the interval: nearly every vertex lies on a level, with flat areas,
  // edges along levels and saddles everywhere.
  for (unsigned seed : {91u, 92u, 93u}) {
    SCOPED_TRACE(seed);
    Points p = test::RandomTerrain(1200, seed);
    for (double& z : p.z) z = std::round(z * 2) / 2;
    SurfaceOptions o;
    if (seed == 93) o.max_edge = 40;
    const Surface s = Surface::Build(p.arrays(), o);
    ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
    const ContourSet set = TraceContours(s, {0.5, 4});
    ASSERT_EQ(set.problem, ContourProblem::kNone);
    std::map<double, double> traced;
    for (const Contour& c : set.contours) {
      traced[c.level] += test::Length(c);
      for (const PlanPoint& q : c.points)
        EXPECT_NEAR(test::ElevationByScan(s, q.x, q.y).value_or(std::numeric_limits<double>::quiet_NaN()), c.level, 1e-9);
    }
    for (double h = 80; h <= 120; h += 0.5) EXPECT_NEAR(traced[h], LooseLength(s, h), 1e-9 * (1 + traced[h])) << h;
    test::ExpectCleanContours(set);
  }
}

TEST(Contours, OptionsThatMakeNoSenseAreRefused) {
  const Points p = test::RandomTerrain(100, 8);
  const Surface s = Surface::Build(p.arrays());
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    ContourOptions options;
    ContourProblem problem;
  };
  const Case cases[] = {
      {{0, 5}, ContourProblem::kInvalidInterval},
      {{-1, 5}, ContourProblem::kInvalidInterval},
      {{std::numeric_limits<double>::quiet_NaN(), 5}, ContourProblem::kInvalidInterval},
      {{inf, 5}, ContourProblem::kInvalidInterval},
      {{1, 0}, ContourProblem::kInvalidMajorEvery},
      {{1e-6, 5}, ContourProblem::kTooManyLevels},
      {{1000, 5}, ContourProblem::kNone},  // no multiple of 1000 between 88 and 112: no level
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.interval);
    const ContourSet set = TraceContours(s, c.options);
    EXPECT_EQ(set.problem, c.problem);
    EXPECT_TRUE(set.contours.empty());
  }
  Points line;
  for (int i = 0; i < 4; ++i) line.Add(i, i, i);
  EXPECT_EQ(TraceContours(Surface::Build(line.arrays()), {1, 5}).problem, ContourProblem::kNoSurface);
}

}  // namespace
}  // namespace dvt
