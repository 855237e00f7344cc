// SPDX-License-Identifier: GPL-3.0-or-later
// Exact signs of the orientation and sphere determinants, and the filtered tests built on them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "exact.hpp"
#include "predicates.hpp"

namespace dv {
namespace {

using I = __int128;
int sign(I v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }
I det3(const I u[3], const I v[3], const I w[3]) {
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

TEST(Exact, SignsAgreeWithWideIntegerArithmeticOnSmallIntegers) {
  // Small integer coordinates: every value fits 128 bits, so a plain evaluation is exact.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> u(-40, 40);
  int zeros = 0;
  for (int n = 0; n < 3000; ++n) {
    double p[5][3];
    I q[5][3];
    for (int k = 0; k < 5; ++k)
      for (int c = 0; c < 3; ++c) {
        const int v = n % 3 == 0 ? u(rng) / 20 : u(rng);  // many ties among the small ones
        p[k][c] = v;
        q[k][c] = v;
      }
    I d[4][3];
    for (int k = 0; k < 4; ++k)
      for (int c = 0; c < 3; ++c) d[k][c] = q[k][c] - q[4][c];
    I o[3][3];
    for (int k = 0; k < 3; ++k)
      for (int c = 0; c < 3; ++c) o[k][c] = q[k][c] - q[3][c];
    const int want_orient = sign(det3(o[0], o[1], o[2]));
    I lift[4];
    for (int k = 0; k < 4; ++k) lift[k] = d[k][0] * d[k][0] + d[k][1] * d[k][1] + d[k][2] * d[k][2];
    const int want_sphere = sign(-lift[0] * det3(d[1], d[2], d[3]) + lift[1] * det3(d[0], d[2], d[3]) -
                                 lift[2] * det3(d[0], d[1], d[3]) + lift[3] * det3(d[0], d[1], d[2]));
    zeros += want_orient == 0;
    ASSERT_EQ(exact_orient(p[0], p[1], p[2], p[3]), want_orient) << n;
    ASSERT_EQ(exact_insphere(p[0], p[1], p[2], p[3], p[4]), want_sphere) << n;
    ASSERT_EQ(orient_sign(p[0], p[1], p[2], p[3]), want_orient) << n;
    ASSERT_EQ(insphere_sign(p[0], p[1], p[2], p[3], p[4]), want_sphere) << n;
  }
  EXPECT_GT(zeros, 100);  // the degenerate cases were exercised
}

TEST(Exact, SignsWhereRoundingDecidesWrongly) {
  // Four points of the plane z = x / 3 near survey coordinates: in floating point the
  // determinant is rounding noise of either sign, exactly it is the tiny volume the rounding of
  // the thirds leaves, or 0 for points whose heights are the same double.
  const double third = 1.0 / 3;
  const double a[3] = {1000, 2000, 1000 * third}, b[3] = {1003, 2000, 1003 * third};
  const double c[3] = {1000, 2007, 1000 * third}, d[3] = {1000, 2011, 1000 * third};
  EXPECT_EQ(exact_orient(a, b, c, d), 0);  // a, c, d share their height: b's height does not matter
  EXPECT_EQ(orient_sign(a, b, c, d), 0);
  const double e[3] = {1006, 2005, 1006 * third}, f[3] = {1009, 2001, 1009 * third};
  const int s = exact_orient(a, b, e, f);
  // The exact sign, whatever it is, must be the one the filtered test reports, and the result
  // must be antisymmetric.
  EXPECT_EQ(orient_sign(a, b, e, f), s);
  EXPECT_EQ(exact_orient(b, a, e, f), -s);
  // A point on the sphere through four integer points (all on the sphere of radius 5).
  const double p[5][3] = {{3, 4, 0}, {-5, 0, 0}, {0, 0, 5}, {0, -3, -4}, {4, 0, 3}};
  EXPECT_EQ(exact_insphere(p[0], p[1], p[2], p[3], p[4]), 0);
  EXPECT_EQ(insphere_exact(p[0], p[1], p[2], p[3], p[4]), kSphereOn);
  const double inside[3] = {0.1, 0.2, 0.3}, outside[3] = {5, 5, 5};
  EXPECT_EQ(insphere_exact(p[0], p[1], p[2], p[3], inside), kSphereInside);
  EXPECT_EQ(insphere_exact(p[1], p[0], p[2], p[3], inside), kSphereInside);  // either orientation
  EXPECT_EQ(insphere_exact(p[0], p[1], p[2], p[3], outside), kSphereOutside);
}

TEST(Exact, CoordinatesTooFarApartInMagnitudeGiveNoSign) {
  const double a[3] = {1e-30, 0, 0}, b[3] = {1, 0, 0}, c[3] = {0, 1, 0}, d[3] = {0, 0, 1};
  EXPECT_EQ(exact_orient(a, b, c, d), kSignUnknown);
  // The filtered test still answers, from floating point, where that is certain.
  EXPECT_EQ(orient_sign(a, b, c, d), -1);
}

}  // namespace
}  // namespace dv
