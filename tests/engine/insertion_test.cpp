// SPDX-License-Identifier: GPL-3.0-or-later
// Insertion of one point into the first tetrahedron, in each of the ways the walk can place it,
// and the flips that follow; the whole structure is checked after each insertion.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "face_table.hpp"
#include "insertion.hpp"
#include "selfcheck.hpp"

namespace dv {
namespace {

// Tetrahedra, live face records and the hull faces among them, as counted from the mesh.
struct Counts {
  idx tets, faces, hull;
};

// The tetrahedron count is taken as the mesh stores it; the face counts come from scanning records
// 1 to numfc, skipping dead ones, and each live face adds m.hull(f) to the hull count.
Counts counts(const Mesh& m) {
  Counts c{m.numtets, 0, 0};
  for (idx f = 1; f <= m.numfc; ++f) {
    if (!m.live(f)) continue;
    ++c.faces;
    c.hull += m.hull(f);
  }
  return c;
}

// The insertion hook given to dtriw3, where `failure` points to a std::string. Once a problem is
// stored, selfcheck is skipped, so the message always names the earliest vertex after which the
// structure went wrong.
void check_each_insertion(const Mesh& m, idx inserted, void* failure) {
  std::string& first = *static_cast<std::string*>(failure);
  if (first.empty()) {
    const std::string problem = selfcheck(m, inserted, true);
    if (!problem.empty()) first = "after vertex " + std::to_string(inserted) + ": " + problem;
  }
}

// Each case adds one point as vertex 5. For example, the point inside splits the tetrahedron into
// 4, and its 6 new faces join the 4 old ones: 10 faces, while the 4 hull faces stay.
TEST(Insertion, FifthPointIntoTheFirstTetrahedron) {
  struct Case {
    const char* where;
    test::Point p;
    Counts want;
    idx numbf;
  } cases[] = {
      {"inside the tetrahedron", {0.2, 0.2, 0.2}, {4, 10, 4}, 4},
      {"inside a hull face", {0.2, 0.3, 0}, {3, 9, 6}, 6},
      {"inside a hull edge", {0.4, 0, 0}, {2, 7, 6}, 6},
      {"beyond one hull face, outside its circumsphere", {-2, 0.3, 0.3}, {2, 7, 6}, 6},
      {"beyond one hull face, inside the circumsphere: 2-3 flip", {0.4, 0.4, 0.4}, {3, 9, 6}, 6},
      {"beyond a hull edge, two faces visible, then a 3-2 flip", {0.8, 0.8, -0.1}, {2, 7, 6}, 6},
      {"beyond a hull vertex: three faces visible", {-0.2, -0.2, -0.2}, {4, 10, 4}, 4},
  };
  // A new cloud for each case, so no case sees the mesh of another.
  for (const Case& c : cases) {
    test::Cloud cloud(test::unit_tet({c.p}));
    Mesh& m = cloud.m;
    std::string failure;
    ASSERT_EQ(dtriw3(m, check_each_insertion, &failure), kOk) << c.where;
    EXPECT_EQ(failure, "") << c.where;
    const Counts got = counts(m);
    EXPECT_EQ(got.tets, c.want.tets) << c.where;
    EXPECT_EQ(got.faces, c.want.faces) << c.where;
    // The face count the run reports must agree with the live records counted.
    EXPECT_EQ(m.numfaces, c.want.faces) << c.where;
    EXPECT_EQ(got.hull, c.want.hull) << c.where;
    // The lambda counts the list that starts at fc(kLink, 1) and is followed through negated bf(1,
    // j) links until kNone. numbf minus that count must equal the hull faces.
    EXPECT_EQ(m.numbf - [&] {
      idx n = 0;
      for (idx j = m.fc(kLink, 1); j != kNone; j = -m.bf(1, j)) ++n;
      return n;
    }(), c.want.hull) << c.where;
  }
}

TEST(Insertion, ExactlyCosphericalPointsAreNotFlipped) {
  // (1,1,1) lies on the circumsphere of the unit tetrahedron, beyond face 2-3-4.
  test::Cloud cloud(test::unit_tet({{1, 1, 1}}));
  std::string failure;
  ASSERT_EQ(dtriw3(cloud.m, check_each_insertion, &failure), kOk);
  EXPECT_EQ(cloud.m.numtets, 2);  // no 2-3 flip
  EXPECT_EQ(failure, "");
}

// The extra points are vertices 5 to 8, and vertex 7 repeats vertex 5. The hook records the last
// vertex inserted, so last == 6 shows the run stopped at 7 before calling the hook.
TEST(Insertion, RepeatedPointEndsTheRunAfterTheEarlierPoints) {
  test::Cloud cloud(test::unit_tet({{0.2, 0.2, 0.2}, {0.1, 0.1, 0.5}, {0.2, 0.2, 0.2}, {0.3, 0.1, 0.1}}));
  idx last = 0;
  auto hook = [](const Mesh&, idx i, void* ctx) { *static_cast<idx*>(ctx) = i; };
  EXPECT_EQ(dtriw3(cloud.m, hook, &last), kDuplicatePoint);
  EXPECT_EQ(last, 6);
  const idx numfaces = cloud.m.numfaces;
  EXPECT_EQ(numfaces, 0);  // not set on error
}

// With at most 20 boundary records, 200 points overflow them, and numbf is left at exactly the
// limit.
TEST(Insertion, FullBoundaryArrayIsReported) {
  auto points = test::random_points(200, 3);
  test::Cloud cloud(points, 97, /*bfmax=*/20);
  EXPECT_EQ(dtriw3(cloud.m), kBoundaryArrayFull);
  EXPECT_EQ(cloud.m.numbf, 20);
}

// With a face limit of 300, the run stops with numfc never past it.
TEST(Insertion, FullFaceArrayIsReported) {
  auto points = test::random_points(200, 3);
  test::Cloud cloud(points, 97, 5000, /*fcmax=*/300);
  EXPECT_EQ(dtriw3(cloud.m), kFaceArrayFull);
  EXPECT_LE(cloud.m.numfc, 300);
}

}  // namespace
}  // namespace dv

namespace dv {
namespace {

// vbfac uses the link field to mark faces. Both midpoints must end with face 4 as the only listed
// face, including the one that makes face 1 undecided.
TEST(Vbfac, UndecidedFaceStopsTheSearchAndLeavesNoFaceMarked) {
  test::Cloud cloud(test::unit_tet());
  Mesh& m = cloud.m;
  ASSERT_EQ(dtriw3(m), kOk);
  m.fc(kLink, 1) = m.fc(kLink, 2) = kUnlisted;  // they hold the free-list heads after a run
  const double p[3] = {2, 2, 2};                // beyond face 4 (2,3,4) only
  const double centroid[3] = {0.25, 0.25, 0.25};
  const double in_plane_of_face_1[3] = {0.2, 0.2, 0};  // face 1 (1,2,3) is tested first
  for (const double* midpt : {centroid, in_plane_of_face_1}) {
    idx visible = 4, hidden = kNone;
    vbfac(p, midpt, m, visible, hidden);
    EXPECT_EQ(visible, 4);
    EXPECT_EQ(m.fc(kLink, 4), kListEnd);
    for (idx f = 1; f <= 3; ++f) EXPECT_EQ(m.fc(kLink, f), kUnlisted) << "face " << f;
    // Face 4 is unmarked again so the second midpoint starts from the same state.
    m.fc(kLink, 4) = kUnlisted;
  }
}

}  // namespace
}  // namespace dv
