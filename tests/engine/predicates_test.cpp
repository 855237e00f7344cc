// SPDX-License-Identifier: GPL-3.0-or-later
// The three geometric tests and their tolerance band.
#include <gtest/gtest.h>

#include "predicates.hpp"

namespace dv {
namespace {

const double A[3] = {0, 0, 0}, B[3] = {1, 0, 0}, C[3] = {0, 1, 0}, D[3] = {0, 0, 1};

TEST(Baryth, ExactZerosOnTheBoundaryOfTheTetrahedron) {
  struct Case {
    const char* where;
    double e[3];
    int zeros[4];  // 1 where bary must be exactly 0.0
  } cases[] = {
      {"inside", {0.1, 0.2, 0.3}, {0, 0, 0, 0}},
      {"on face bcd (opposite a)", {0.3, 0.3, 0.4}, {1, 0, 0, 0}},
      {"on face abc (opposite d)", {0.2, 0.2, 0}, {0, 0, 0, 1}},
      {"on edge ab", {0.5, 0, 0}, {0, 0, 1, 1}},
      {"on edge cd", {0, 0.5, 0.5}, {1, 1, 0, 0}},
      {"at vertex a", {0, 0, 0}, {0, 1, 1, 1}},
      {"at vertex d", {0, 0, 1}, {1, 1, 1, 0}},
      {"near face abc within the band", {0.2, 0.2, 1e-16}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    double bary[4] = {-9, -9, -9, -9};
    ASSERT_EQ(baryth(A, B, C, D, c.e, bary), 0) << c.where;
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
      EXPECT_GE(bary[k], 0.0) << c.where;
      EXPECT_EQ(bary[k] == 0.0, c.zeros[k] == 1) << c.where << " k=" << k;
      sum += bary[k];
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << c.where;  // |det| of the unit tetrahedron
  }
}

TEST(Baryth, SignsDoNotDependOnOrientation) {
  const double e[3] = {2, -1, 0.5};
  double b1[4], b2[4];
  ASSERT_EQ(baryth(A, B, C, D, e, b1), 0);
  ASSERT_EQ(baryth(B, A, C, D, e, b2), 0);  // negative determinant
  EXPECT_DOUBLE_EQ(b1[0], b2[1]);
  EXPECT_DOUBLE_EQ(b1[1], b2[0]);
  EXPECT_DOUBLE_EQ(b1[2], b2[2]);
  EXPECT_DOUBLE_EQ(b1[3], b2[3]);
  EXPECT_LT(b1[0], 0);  // beyond the faces opposite a and c
  EXPECT_LT(b1[2], 0);
  EXPECT_GT(b1[1], 0);
}

TEST(Predicates, FlatTetrahedronIsReportedAndLeavesResultsAlone) {
  const double flat[3] = {0.5, 0.5, 0};
  const double e[3] = {0.1, 0.1, 0.1};
  double bary[4] = {7, 7, 7, 7};
  EXPECT_EQ(baryth(A, B, C, flat, e, bary), kFlat);
  EXPECT_EQ(bary[0], 7);
  double centre[3] = {7, 7, 7}, sqrad = 0;
  EXPECT_EQ(ccsph(A, B, C, flat, e, centre, sqrad), kSphereFlat);
  EXPECT_EQ(sqrad, -1.0);
  EXPECT_EQ(centre[0], 7);
}

TEST(Opside, SidesOfAPlane) {
  const double up[3] = {0.2, 0.2, 1}, down[3] = {0.3, 0.1, -2}, in[3] = {5, 7, 0}, up2[3] = {9, 9, 3};
  EXPECT_EQ(opside(A, B, C, up, down), kOpposite);
  EXPECT_EQ(opside(A, B, C, up, up2), kSameSide);
  EXPECT_EQ(opside(A, B, C, up, in), kEInPlane);
  EXPECT_EQ(opside(A, B, C, in, up), kDInPlane);
  EXPECT_EQ(opside(A, B, C, in, in), kDInPlane);
}

TEST(Ccsph, CircumsphereAndTheBandAroundIt) {
  double centre[3], sqrad;
  const double far[3] = {2, 2, 2}, near[3] = {0.4, 0.4, 0.4};
  EXPECT_EQ(ccsph(A, B, C, D, far, centre, sqrad), kSphereOutside);
  EXPECT_DOUBLE_EQ(centre[0], 0.5);
  EXPECT_DOUBLE_EQ(centre[1], 0.5);
  EXPECT_DOUBLE_EQ(centre[2], 0.5);
  EXPECT_DOUBLE_EQ(sqrad, 0.75);
  EXPECT_EQ(ccsph(A, B, C, D, near, centre, sqrad), kSphereInside);
  const double on[3] = {1, 1, 1};  // cospherical with the four vertices
  EXPECT_EQ(ccsph(A, B, C, D, on, centre, sqrad), kSphereOn);
  const double just_inside[3] = {1 - 1e-9, 1, 1};  // well beyond the relative band of 2.2e-15
  EXPECT_EQ(ccsph(A, B, C, D, just_inside, centre, sqrad), kSphereInside);
}

TEST(Tolerance, BoundsDependOnTheUnitsOfTheInput) {
  // The same slightly flat tetrahedron in metres and in micrometres: the flatness bound is linear
  // in the scale while the determinant is cubic, so only the small copy counts as flat.
  const double h = 1e-5;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {0.3, 0.3, h}, e[3] = {0.2, 0.2, 0.5 * h};
  double bary[4];
  EXPECT_EQ(baryth(a, b, c, d, e, bary), 0);
  const double s = 1e-6;
  const double as[3] = {0, 0, 0}, bs[3] = {s, 0, 0}, cs[3] = {0, s, 0}, ds[3] = {0.3 * s, 0.3 * s, h * s},
               es[3] = {0.2 * s, 0.2 * s, 0.5 * h * s};
  EXPECT_EQ(baryth(as, bs, cs, ds, es, bary), kFlat);
}

}  // namespace
}  // namespace dv
