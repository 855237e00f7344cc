// SPDX-License-Identifier: GPL-3.0-or-later
// Point location: every location code of the walk.
#include <gtest/gtest.h>

#include <set>

#include "engine_fixture.hpp"
#include "face_table.hpp"
#include "predicates.hpp"
#include "walkt3.hpp"

namespace dv {
namespace {

using test::Cloud;

// Vertices of face f that the location code names: the face, an edge or a vertex.
std::set<idx> named(const Mesh& m, idx f, idx code) {
  const idx v1 = m.fc(kV1, f), v2 = m.fc(kV2, f), v3 = m.fc(kV3, f);
  switch (code) {
    case 1: return {v1, v2};
    case 2: return {v2, v3};
    case 3: return {v1, v3};
    case -1: return {v1};
    case -2: return {v2};
    case -3: return {v3};
    default: return {v1, v2, v3};
  }
}

TEST(Walkt3, EveryLocationInASingleTetrahedron) {
  Cloud cloud(test::unit_tet());
  Mesh& m = cloud.m;
  ASSERT_EQ(dtriw3(m), kOk);
  ASSERT_EQ(m.numtets, 1);
  struct Case {
    const char* where;
    double p[3];
    idx code;
    std::set<idx> vertices;  // what the returned face and code name
  } cases[] = {
      {"inside", {0.1, 0.2, 0.3}, kApex1, {2, 3, 4}},
      {"on face 2-3-4", {0.3, 0.3, 0.4}, kLocInFace, {2, 3, 4}},
      {"on face 1-2-3", {0.2, 0.2, 0}, kLocInFace, {1, 2, 3}},
      {"on edge 1-2", {0.5, 0, 0}, 0, {1, 2}},
      {"on edge 3-4", {0, 0.5, 0.5}, 0, {3, 4}},
      {"on edge 2-4", {0.5, 0, 0.5}, 0, {2, 4}},
      {"on vertex 1", {0, 0, 0}, 0, {1}},
      {"on vertex 4", {0, 0, 1}, 0, {4}},
      {"beyond face 2-3-4", {2, 2, 2}, kLocOutside, {2, 3, 4}},
      {"beyond face 1-3-4", {-1, 0.2, 0.2}, kLocOutside, {1, 3, 4}},
  };
  for (const Case& c : cases) {
    idx locface = 4, locvert = kApex1;
    ASSERT_EQ(walkt3(c.p, m, locface, locvert), kOk) << c.where;
    const bool edge = c.vertices.size() == 2, vertex = c.vertices.size() == 1;
    if (edge) {
      EXPECT_TRUE(locvert >= 1 && locvert <= 3) << c.where;
    } else if (vertex) {
      EXPECT_TRUE(locvert <= -1 && locvert >= -3) << c.where;
    } else {
      EXPECT_EQ(locvert, c.code) << c.where;
    }
    EXPECT_EQ(named(m, locface, locvert), c.vertices) << c.where << " code " << locvert;
  }
}

TEST(Walkt3, APointOnASharedFaceIsFoundFromEitherSide) {
  Cloud cloud(test::unit_tet({{0.25, 0.25, 0.25}}));
  Mesh& m = cloud.m;
  ASSERT_EQ(dtriw3(m), kOk);
  ASSERT_EQ(m.numtets, 4);
  const idx shared = htsrc(m, 1, 2, 5);  // between the tetrahedra with apexes 3 and 4
  ASSERT_NE(shared, kNone);
  const double p[3] = {0.4, 0.1, 0.1};  // in the plane y = z, inside triangle 1-2-5
  for (const idx side : {kApex1, kApex2}) {
    idx locface = shared, locvert = side;
    ASSERT_EQ(walkt3(p, m, locface, locvert), kOk);
    EXPECT_EQ(locvert, kLocInFace);
    EXPECT_EQ(locface, shared);
  }
  // An existing vertex is never reported as inside a tetrahedron.
  for (const idx side : {kApex1, kApex2}) {
    idx locface = shared, locvert = side;
    const double v5[3] = {0.25, 0.25, 0.25};
    ASSERT_EQ(walkt3(v5, m, locface, locvert), kOk);
    ASSERT_LT(locvert, 0);
    EXPECT_EQ(m.fc(-locvert, locface), 5);
  }
}

TEST(Walkt3, WalksAcrossManyTetrahedra) {
  Cloud cloud(test::random_points(300, 7), 997);
  Mesh& m = cloud.m;
  ASSERT_EQ(dtriw3(m), kOk);
  const auto targets = test::random_points(50, 8);
  idx start = 1;
  while (!m.live(start)) ++start;
  for (const auto& t : targets) {
    idx locface = start, locvert = kApex1;
    ASSERT_EQ(walkt3(t.data(), m, locface, locvert), kOk);
    if (locvert == kLocOutside) {  // beyond a hull face, away from the inside of the hull
      ASSERT_TRUE(m.hull(locface));
      EXPECT_EQ(opside(m.point(m.fc(kV1, locface)), m.point(m.fc(kV2, locface)), m.point(m.fc(kV3, locface)),
                       m.point(m.fc(kApex1, locface)), t.data()),
                kOpposite);
      continue;
    }
    ASSERT_TRUE(locvert == kApex1 || locvert == kApex2);
    // The point is inside the tetrahedron that was found.
    const idx q4 = m.fc(locvert, locface);
    const double* q[4] = {m.point(m.fc(kV1, locface)), m.point(m.fc(kV2, locface)), m.point(m.fc(kV3, locface)),
                          m.point(q4)};
    for (int c = 0; c < 3; ++c) {
      const double lo = std::min({q[0][c], q[1][c], q[2][c], q[3][c]});
      const double hi = std::max({q[0][c], q[1][c], q[2][c], q[3][c]});
      EXPECT_TRUE(t[c] >= lo && t[c] <= hi);
    }
  }
}

}  // namespace
}  // namespace dv
