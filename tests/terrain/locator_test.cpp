// Elevation under a plan position: against a scan of every triangle, and none where there is
// no surface.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dvt/surface.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

// The triangle holding (x, y) well inside (by a margin), found by looking at every one, and
// the elevation of its plane there; none when no triangle holds it so clearly.
std::optional<double> ByScan(const Surface& s, double x, double y, bool& near_an_edge) {
  near_an_edge = false;
  for (const Triangle& t : s.triangles()) {
    const Vertex &a = s.vertices()[t[0]], &b = s.vertices()[t[1]], &c = s.vertices()[t[2]];
    const double d = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const double u = ((x - a.x) * (c.y - a.y) - (y - a.y) * (c.x - a.x)) / d;
    const double w = ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x)) / d;
    const double margin = 1e-9;
    if (u >= -margin && w >= -margin && u + w <= 1 + margin) {
      if (u < margin || w < margin || u + w > 1 - margin) near_an_edge = true;
      return a.z + u * (b.z - a.z) + w * (c.z - a.z);
    }
  }
  return std::nullopt;
}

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
      const std::optional<double> expected = ByScan(s, x, y, near_edge);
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
