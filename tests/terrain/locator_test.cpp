// SPDX-License-Identifier: GPL-3.0-or-later
// Elevation under a plan position: against a scan of every triangle, and none where there is
// no surface.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "dvt/contours.h"
#include "dvt/figures.h"
#include "dvt/surface.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

TEST(ElevationAt, MatchesAScanOfEveryTriangle) {
  struct Case {
    const char* name;
    std::optional<double> max_edge;
    std::vector<Breakline> breaklines;
  };
  Points p = test::RandomTerrain(2000, 71, 1000, 482150, 5411320);
  const Case cases[] = {
      {"whole surface", std::nullopt, {}},
      {"with holes from a maximum edge", 40.0, {}},
      {"with breaklines", std::nullopt, {{"K", {1, 2, 3, 4, 5, 6}}, {"D", {10, 20, 30, 40}}}},
  };
  std::mt19937_64 rng(72);
  std::uniform_real_distribution<double> u(-100, 1100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SurfaceOptions o;
    o.max_edge = c.max_edge;
    o.breaklines = c.breaklines;
    const Surface s = Surface::Build(p.arrays(), o);
    ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
    int inside = 0, outside = 0;
    for (int k = 0; k < 3000; ++k) {
      const double x = 482150 + u(rng), y = 5411320 + u(rng);
      bool near_edge = false;
      const std::optional<double> expected = test::ElevationByScan(s, x, y, &near_edge);
      const std::optional<double> got = s.ElevationAt(x, y);
      if (near_edge) continue;
      ASSERT_EQ(got.has_value(), expected.has_value()) << x << " " << y;
      if (expected) {
        EXPECT_NEAR(*got, *expected, 1e-9);
        ++inside;
      } else {
        ++outside;
      }
    }
    EXPECT_GT(inside, 800) << outside;
    EXPECT_GT(outside, 300) << inside;
  }
}

TEST(ElevationAt, IsTheSurveyedElevationAtEachPoint) {
  const Points p = test::RandomTerrain(300, 73);
  const Surface s = Surface::Build(p.arrays());
  for (int i = 0; i < p.size(); ++i) EXPECT_NEAR(*s.ElevationAt(p.x[i], p.y[i]), p.z[i], 1e-9) << i;
  EXPECT_FALSE(s.ElevationAt(std::nan(""), 5).has_value());
  EXPECT_FALSE(s.ElevationAt(1e300, -1e300).has_value());
}

}  // namespace
}  // namespace dvt

namespace dvt {
namespace {

// A surface read back from its triangles (as a drawing holds them: split into pieces, some
// turned clockwise, with a hole) answers as the surface it came from, and its figures and
// contours are the same.
TEST(FromTriangles, AnswersAsTheSurfaceItCameFrom) {
  const test::Points p = test::RandomTerrain(1500, 75, 1000, 482150, 5411320);
  SurfaceOptions o;
  o.max_edge = 45.0;   // holes and a ragged edge: a walk would stop at them
  const Surface built = Surface::Build(p.arrays(), o);
  ASSERT_EQ(built.problem(), SurfaceProblem::kNone);
  ASSERT_GT(built.report().dropped_triangles, 0);
  std::vector<Triangle> given = built.triangles();
  for (std::size_t t = 0; t < given.size(); t += 3) std::swap(given[t][1], given[t][2]);
  std::reverse(given.begin(), given.end());
  const Surface back = Surface::FromTriangles(built.vertices(), given);
  ASSERT_EQ(back.problem(), SurfaceProblem::kNone);
  EXPECT_EQ(back.triangles().size(), built.triangles().size());

  std::mt19937_64 rng(76);
  std::uniform_real_distribution<double> u(-50, 1050);
  int inside = 0;
  for (int k = 0; k < 4000; ++k) {
    const double x = 482150 + u(rng), y = 5411320 + u(rng);
    const auto a = built.ElevationAt(x, y), b = back.ElevationAt(x, y);
    ASSERT_EQ(a.has_value(), b.has_value()) << x << " " << y;
    if (!a) continue;
    EXPECT_NEAR(*a, *b, 1e-9);
    ++inside;
  }
  EXPECT_GT(inside, 1000);
  const SurfaceFigures fa = ComputeFigures(built), fb = ComputeFigures(back);
  EXPECT_EQ(fa.triangles, fb.triangles);
  EXPECT_NEAR(fa.plan_area, fb.plan_area, 1e-6 * fa.plan_area);
  const ContourSet ca = TraceContours(built, {2.0, 5}), cb = TraceContours(back, {2.0, 5});
  EXPECT_EQ(ca.contours.size(), cb.contours.size());
}

TEST(FromTriangles, LeavesOutWhatIsNoTriangleAndFindsOverlaps) {
  const std::vector<Vertex> v = {{0, 0, 1}, {10, 0, 2}, {0, 10, 3}, {20, 0, 4}, {30, 0, 5},
                                 {20, 10, 6}, {5, 5, 7}, {std::nan(""), 0, 0}, {40, 40, 8}};
  const std::vector<Triangle> t = {
      {0, 1, 2},   // a piece
      {3, 5, 4},   // another, clockwise, apart from the first
      {0, 1, 6},   // overlaps the first
      {0, 1, 3},   // a line in plan
      {0, 1, 7},   // a vertex that is no number
      {0, 1, 99},  // a vertex that does not exist
  };
  const Surface s = Surface::FromTriangles(v, t);
  ASSERT_EQ(s.triangles().size(), 3u);
  EXPECT_NEAR(*s.ElevationAt(1, 1), 1 + 0.1 + 0.2, 1e-12);
  EXPECT_NEAR(*s.ElevationAt(21, 1), 4 + 0.1 + 0.2, 1e-12);
  EXPECT_FALSE(s.ElevationAt(15, 1).has_value());   // the gap between the pieces
  EXPECT_FALSE(s.ElevationAt(40, 40).has_value());
  EXPECT_EQ(Surface::FromTriangles(v, std::vector<Triangle>{{0, 1, 3}}).problem(), SurfaceProblem::kTooFewPoints);
}

}  // namespace
}  // namespace dvt
