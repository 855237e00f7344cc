// SPDX-License-Identifier: GPL-3.0-or-later
// The plan triangulation: against scipy's Delaunay on points in general position, checked
// exactly (valid, covering the hull, empty circles) on grids, circles and collinear rows, and
// the results a caller turns into messages (too few points, all on one line, duplicates).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>

#include "dvt/surface.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

std::set<std::array<int, 3>> ScipyTriangles(const Points& p) {
  std::istringstream in(test::Oracle("scipy", test::PointsText(p)));
  std::set<std::array<int, 3>> s;
  std::array<int, 3> t;
  while (in >> t[0] >> t[1] >> t[2]) s.insert(t);
  return s;
}

struct RandomCase {
  const char* name;
  int n;
  unsigned seed;
  double x0, y0;  // projected coordinates are far from the origin
};

TEST(Surface, RandomPointsGiveScipysDelaunayTriangles) {
  const RandomCase cases[] = {
      {"small", 12, 1, 0, 0},
      {"hundreds", 400, 2, 0, 0},
      {"thousands", 3000, 3, 0, 0},
      {"projected metres", 2000, 4, 482150, 5411320},
  };
  for (const RandomCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Points p = test::RandomTerrain(c.n, c.seed, 1000, c.x0, c.y0);
    const Surface s = Surface::Build(p.arrays());
    ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
    // qhull decides in floating point: far from the origin it picks the wrong diagonal of
    // nearly cocircular quadruples, so it is given the points near its origin, and the
    // surface itself is checked exactly as well.
    Points local = p;
    for (int i = 0; i < p.size(); ++i) local.x[i] -= c.x0, local.y[i] -= c.y0;
    EXPECT_EQ(test::TriangleSet(s.triangles()), ScipyTriangles(local));
    EXPECT_EQ(test::Oracle("check", test::MeshText(s.vertices(), s.triangles())).substr(0, 3), "ok ");
  }
}

// Layouts where many points are cocircular or collinear: the Delaunay triangulation is not
// unique, so the result is checked exactly instead of compared.
TEST(Surface, DegenerateLayoutsGiveAValidDelaunayTriangulation) {
  struct Layout {
    const char* name;
    Points points;
    int triangles;  // expected count, -1 when it depends on the layout
  };
  std::vector<Layout> layouts;
  {
    Points grid;
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 20; ++j) grid.Add(i, j, i + j);
    layouts.push_back({"square grid", grid, 2 * 19 * 19});
  }
  {
    Points rows;  // three long collinear rows
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 40; ++i) rows.Add(i * 0.5, r * 7.0, r);
    layouts.push_back({"collinear rows", rows, -1});
  }
  {
    Points circle;  // 64 points on a circle and its centre: all cocircular
    circle.Add(0, 0, 5);
    for (int k = 0; k < 64; ++k)
      circle.Add(std::cos(2 * std::numbers::pi * k / 64) * 50, std::sin(2 * std::numbers::pi * k / 64) * 50, 0);
    layouts.push_back({"circle", circle, 64});
  }
  {
    Points fine;  // a millimetre grid far from the origin, as a survey stores it
    for (int i = 0; i < 15; ++i)
      for (int j = 0; j < 15; ++j) fine.Add(482150.001 + i * 0.001, 5411320.002 + j * 0.001, 0);
    layouts.push_back({"millimetre grid", fine, 2 * 14 * 14});
  }
  {
    Points extreme;  // magnitudes from 1e-300 to 1e19 side by side
    for (auto [x, y] : {std::pair{0.0, 0.0}, {1e19, 1.0}, {3.0, 1e19}, {1.0, 1.0}, {2.0, 5.0}, {1e-300, 7.0},
                        {5.0, 2.0}, {-1e19, -1e19}, {4.0, 4.0}})
      extreme.Add(x, y, 0);
    layouts.push_back({"extreme magnitudes", extreme, -1});
  }
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    const Surface s = Surface::Build(l.points.arrays());
    ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
    if (l.triangles >= 0) {
      EXPECT_EQ(static_cast<int>(s.triangles().size()), l.triangles);
    }
    EXPECT_EQ(test::Oracle("check", test::MeshText(s.vertices(), s.triangles())).substr(0, 3), "ok ");
  }
}

TEST(Surface, TooFewPointsOrAllOnOneLineIsAResult) {
  struct Case {
    const char* name;
    std::vector<std::array<double, 3>> points;
    SurfaceProblem problem;
    std::size_t duplicates;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"no point", {}, SurfaceProblem::kTooFewPoints, 0},
      {"one point", {{1, 2, 3}}, SurfaceProblem::kTooFewPoints, 0},
      {"two points", {{0, 0, 0}, {1, 1, 1}}, SurfaceProblem::kTooFewPoints, 0},
      {"three points, two at one position", {{0, 0, 0}, {1, 1, 1}, {1, 1, 5}}, SurfaceProblem::kTooFewPoints, 1},
      {"three points, one not a number", {{0, 0, 0}, {1, 0, 1}, {nan, 1, 1}}, SurfaceProblem::kTooFewPoints, 0},
      {"a row", {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {5, 5, 1}, {-3, -3, 2}}, SurfaceProblem::kAllOnOneLine, 0},
      {"a row with a repeat", {{0, 0, 0}, {0, 1, 0}, {0, 1, 7}, {0, 2, 0}}, SurfaceProblem::kAllOnOneLine, 1},
      {"three points", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, SurfaceProblem::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Points p;
    for (const auto& q : c.points) p.Add(q[0], q[1], q[2]);
    const Surface s = Surface::Build(p.arrays());
    EXPECT_EQ(s.problem(), c.problem);
    EXPECT_EQ(s.report().duplicates.size(), c.duplicates);
    EXPECT_EQ(s.triangles().empty(), c.problem != SurfaceProblem::kNone);
    EXPECT_FALSE(s.ElevationAt(0.2, 0.2).has_value() && c.problem != SurfaceProblem::kNone);
  }
}

TEST(Surface, PointsAtAnEarlierPositionAreReportedAndTheFirstIsUsed) {
  Points p;
  p.Add(0, 0, 1);    // 0
  p.Add(10, 0, 2);   // 1
  p.Add(0, 10, 3);   // 2
  p.Add(10, 0, 50);  // 3: a wall's top above point 1
  p.Add(10, 10, 4);  // 4
  p.Add(0, 0, 60);   // 5: again at point 0
  p.Add(10, 0, 70);  // 6: a third time at point 1
  const Surface s = Surface::Build(p.arrays());
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  const auto& d = s.report().duplicates;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].point, 3);
  EXPECT_EQ(d[0].kept, 1);
  EXPECT_EQ(d[1].point, 5);
  EXPECT_EQ(d[1].kept, 0);
  EXPECT_EQ(d[2].point, 6);
  EXPECT_EQ(d[2].kept, 1);
  EXPECT_EQ(s.triangles().size(), 2u);
  for (const Triangle& t : s.triangles())
    for (int v : t) EXPECT_TRUE(v == 0 || v == 1 || v == 2 || v == 4);
  EXPECT_DOUBLE_EQ(*s.ElevationAt(10, 0), 2);
  // Every point keeps its number; the vertex array is the points as given.
  ASSERT_EQ(s.vertices().size(), 7u);
  EXPECT_EQ(s.vertices()[3].z, 50);
}

TEST(Surface, PointsThatAreNotNumbersAreLeftOutAndReported) {
  Points p = test::RandomTerrain(50, 7);
  p.x[4] = std::numeric_limits<double>::quiet_NaN();
  p.z[9] = std::numeric_limits<double>::infinity();
  const Surface s = Surface::Build(p.arrays());
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  EXPECT_EQ(s.report().unusable_points, (std::vector<int>{4, 9}));
  for (const Triangle& t : s.triangles())
    for (int v : t) EXPECT_TRUE(v != 4 && v != 9);
}

TEST(Surface, ArraysOfDifferentSizesAreRefused) {
  const std::vector<double> x{0, 1, 2}, y{0, 1}, z{0, 1, 2};
  EXPECT_THROW(Surface::Build({x, y, z}), std::invalid_argument);
}

TEST(Surface, TakesEveryRowOfTheLargestDataArea) {
  const Points p = test::RandomTerrain(32767, 11);
  const Surface s = Surface::Build(p.arrays());
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  // Euler: a triangulation of n points with h on the hull has 2n - 2 - h triangles.
  std::map<std::pair<int, int>, int> edges;
  for (const Triangle& t : s.triangles())
    for (int i = 0; i < 3; ++i) ++edges[{std::min(t[i], t[(i + 1) % 3]), std::max(t[i], t[(i + 1) % 3])}];
  int hull = 0;
  for (const auto& [e, count] : edges) hull += count == 1;
  EXPECT_EQ(static_cast<int>(s.triangles().size()), 2 * p.size() - 2 - hull);
}

// Maximum edge: a triangle goes exactly when one of its plan edges is longer than L.
TEST(Surface, MaximumEdgeDropsExactlyTheTrianglesWithALongerEdge) {
  // A 3-4-5 right triangle beside a 6-8-10 one sharing no edge: lengths known exactly.
  Points p;
  p.Add(0, 0, 0);
  p.Add(3, 0, 0);
  p.Add(0, 4, 0);
  p.Add(20, 0, 0);
  p.Add(26, 0, 0);
  p.Add(20, 8, 0);
  const Surface all = Surface::Build(p.arrays());
  ASSERT_EQ(all.problem(), SurfaceProblem::kNone);
  struct Case {
    double max_edge;
    bool small_kept, big_kept;
  };
  const Case cases[] = {{5, true, false}, {std::nextafter(5.0, 0.0), false, false}, {10, true, true}, {9.999, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.max_edge);
    SurfaceOptions o;
    o.max_edge = c.max_edge;
    const Surface s = Surface::Build(p.arrays(), o);
    const auto tris = test::TriangleSet(s.triangles());
    EXPECT_EQ(tris.count({0, 1, 2}) == 1, c.small_kept);
    EXPECT_EQ(tris.count({3, 4, 5}) == 1, c.big_kept);
    EXPECT_EQ(s.report().dropped_triangles, static_cast<int>(all.triangles().size() - s.triangles().size()));
  }

  // On a random terrain, against the rule itself.
  const Points r = test::RandomTerrain(800, 5);
  SurfaceOptions o;
  o.max_edge = 60;
  const Surface full = Surface::Build(r.arrays());
  const Surface cut = Surface::Build(r.arrays(), o);
  auto longest = [&](const Triangle& t) {
    double m = 0;
    for (int i = 0; i < 3; ++i)
      m = std::max(m, std::hypot(r.x[t[i]] - r.x[t[(i + 1) % 3]], r.y[t[i]] - r.y[t[(i + 1) % 3]]));
    return m;
  };
  const auto kept = test::TriangleSet(cut.triangles());
  int dropped = 0;
  for (const Triangle& t : full.triangles()) {
    std::array<int, 3> k = t;
    std::sort(k.begin(), k.end());
    EXPECT_EQ(kept.count(k) == 1, longest(t) <= 60);
    dropped += longest(t) > 60;
  }
  EXPECT_GT(dropped, 0);
  EXPECT_EQ(cut.report().dropped_triangles, dropped);
  // The points the cut left without a triangle are reported.
  std::set<int> on;
  for (const Triangle& t : cut.triangles()) on.insert(t.begin(), t.end());
  for (int v : cut.report().dropped_points) EXPECT_EQ(on.count(v), 0u);
  EXPECT_EQ(static_cast<int>(on.size() + cut.report().dropped_points.size()), r.size());
}

TEST(Surface, AMaximumEdgeThatIsNoPositiveNumberIsRefused) {
  const Points p = test::RandomTerrain(20, 3);
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    SurfaceOptions o;
    o.max_edge = bad;
    EXPECT_EQ(Surface::Build(p.arrays(), o).problem(), SurfaceProblem::kInvalidMaxEdge) << bad;
  }
}

}  // namespace
}  // namespace dvt
