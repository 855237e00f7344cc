// SPDX-License-Identifier: GPL-3.0-or-later
// The driver on whole point sets: the structure is checked after every insertion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine_fixture.hpp"
#include "face_table.hpp"
#include "selfcheck.hpp"

namespace dv {
namespace {

struct Check {
  bool convexity;
  std::string failure;
  idx calls = 0;
};

void check(const Mesh& m, idx inserted, void* ctx) {
  Check& c = *static_cast<Check*>(ctx);
  ++c.calls;
  if (c.failure.empty()) {
    const std::string problem = selfcheck(m, inserted, c.convexity);
    if (!problem.empty()) c.failure = "after vertex " + std::to_string(inserted) + ": " + problem;
  }
}

bool sanitized() { return std::getenv("DV_SANITIZED") != nullptr; }

TEST(Dtriw3, RandomCloudsStayValidAndDelaunayAfterEveryInsertion) {
  const int runs = sanitized() ? 4 : 12;
  for (int seed = 1; seed <= runs; ++seed) {
    const std::size_t n = 20 + 15 * seed;
    // Different scales and offsets: the tolerance bounds depend on the units.
    const double scale = seed % 3 == 0 ? 1000.0 : seed % 3 == 1 ? 1.0 : 0.01;
    auto points = test::random_points(n, seed, scale);
    if (seed % 4 == 0 && scale >= 1)  // projected coordinates (a centimetre cloud there is all ties)
      for (auto& p : points) p[0] += 500000, p[1] += 4000000;
    test::Cloud cloud(points, 101);
    Check c{n <= 80, {}};
    ASSERT_EQ(dtriw3(cloud.m, check, &c), kOk) << "seed " << seed;
    EXPECT_EQ(c.failure, "") << "seed " << seed;
    EXPECT_EQ(c.calls, static_cast<idx>(n) - 3);
  }
}

TEST(Dtriw3, ResultsOnReturn) {
  test::Cloud cloud(test::random_points(60, 99));
  Mesh& m = cloud.m;
  ASSERT_EQ(dtriw3(m), kOk);
  idx live = 0, hull = 0, nfree = 0;
  for (idx f = 1; f <= m.numfc; ++f) live += m.live(f), hull += m.live(f) && m.hull(f);
  for (idx f = m.fc(kLink, 2); f != kNone; f = -m.fc(kV1, f)) ++nfree;  // fc(7, 2): face free list
  EXPECT_EQ(m.numfaces, live);
  EXPECT_EQ(m.numfaces, m.numfc - nfree);
  // Each tetrahedron has four faces, an interior face two tetrahedra.
  EXPECT_EQ(4 * m.numtets, 2 * live - hull);
  // A triangulated convex hull with V vertices has 2V - 4 faces.
  std::vector<char> on_hull(m.numpts + 1, 0);
  for (idx f = 1; f <= m.numfc; ++f)
    if (m.live(f) && m.hull(f)) on_hull[m.fc(kV1, f)] = on_hull[m.fc(kV2, f)] = on_hull[m.fc(kV3, f)] = 1;
  EXPECT_EQ(hull, 2 * std::count(on_hull.begin(), on_hull.end(), 1) - 4);
}

TEST(Dtriw3, LatticePointsWithManyTies) {
  // A jittered-free grid is full of cospherical and coplanar points: the run must still give a
  // valid structure or stop with an error code, never crash or loop.
  std::vector<test::Point> grid;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      for (int z = 0; z < 3; ++z) grid.push_back({double(x), double(y), double(z)});
  std::shuffle(grid.begin() + 4, grid.end(), std::mt19937(5));
  std::swap(grid[2], grid[17]);
  std::swap(grid[3], grid[30]);
  test::Cloud cloud(grid, 101);
  Check c{true, {}};
  const Err err = dtriw3(cloud.m, check, &c);
  if (err == kOk) {
    EXPECT_EQ(c.failure, "");
  } else {
    EXPECT_TRUE(err == kDegenerateTet || err == kOverlap || err == kFaceMissing) << err;
  }
}

TEST(Dtriw3, AStructureBrokenWithoutAnErrorCodeIsNeverASuccess) {
  // Points on z = 0 near the origin with two far off (4.4e9 in x, 2.4e7 in y): the tolerance
  // band's decisions contradict each other and its run leaves a tetrahedron that its faces do not
  // close, with no error code. The result handed out is the exact run's, whole and Delaunay.
  test::Cloud cloud({{15, 24000441, 1}, {1, 1, 0}, {4444444444, 2, 0}, {0, 1, 0},
                     {0, 3, 1}, {5, 0, 0}, {0, 6, 0}, {0, 0, 6}});
  struct Last {
    std::string failure;
  } last;
  auto hook = [](const Mesh& m, idx inserted, void* ctx) {
    auto& l = *static_cast<Last*>(ctx);
    if (inserted == 4) l.failure.clear();   // a run starts
    if (l.failure.empty()) l.failure = selfcheck(m, inserted);
  };
  ASSERT_EQ(dtriw3(cloud.m, hook, &last), kOk);
  EXPECT_EQ(last.failure, "");
}

TEST(Dtriw3, TheFirstTetrahedronUsesThePointsFoundByTheSearch) {
  // Points 3 and 4 are on the line of 1 and 2: the first tetrahedron is 1, 2, 5, 6.
  test::Cloud cloud({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.5, 0.5, 0.5}});
  Check c{true, {}};
  ASSERT_EQ(dtriw3(cloud.m, check, &c), kOk);
  const idx want[] = {0, 1, 2, 5, 6, 3, 4, 7};
  for (idx j = 1; j <= 7; ++j) EXPECT_EQ(cloud.m.vm[j], want[j]);
  EXPECT_EQ(c.failure, "");
}

}  // namespace
}  // namespace dv
