// SPDX-License-Identifier: GPL-3.0-or-later
// Choice of the first tetrahedron and the degenerate inputs.
#include <gtest/gtest.h>

#include "engine_fixture.hpp"
#include "frstet.hpp"

namespace dv {
namespace {

using test::Cloud;
using test::Point;

TEST(Frstet, DegenerateInputs) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    Err code;
  } cases[] = {
      {"no point", {}, kCollinear},
      {"one point", {{1, 2, 3}}, kCollinear},
      {"two distinct points", {{0, 0, 0}, {1, 1, 1}}, kCollinear},
      {"three points on a line", {{0, 0, 0}, {1, 1, 1}, {-2, -2, -2}}, kCollinear},
      {"three points not on a line", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, kCoplanar},
      {"first two equal, whatever follows", {{1, 2, 3}, {1, 2, 3}, {0, 1, 0}, {0, 0, 1}}, kDuplicatePoint},
      {"first two equal within the tolerance", {{1e6, 2, 3}, {1e6 + 1e-9, 2, 3}, {0, 1, 0}, {0, 0, 1}},
       kDuplicatePoint},
      {"coordinates near zero count as equal", {{1e-16, 0, 5}, {-1e-16, 0, 5}, {0, 1, 0}, {0, 0, 1}},
       kDuplicatePoint},
      {"a later duplicate is not looked at", {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1}}, kOk},
      {"all in a plane", {{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {3, 4, 5}, {-2, 7, 5}}, kCoplanar},
  };
  for (const Case& c : cases) {
    Cloud cloud(c.points);
    std::vector<idx> before(cloud.m.vm, cloud.m.vm + c.points.size() + 1);
    EXPECT_EQ(frstet(cloud.m.numpts, cloud.m.vcl, cloud.m.vm), c.code) << c.what;
    if (c.code != kOk) {
      EXPECT_EQ(std::vector<idx>(cloud.m.vm, cloud.m.vm + c.points.size() + 1), before) << c.what;
    }
  }
}

TEST(Frstet, ExchangesTheFirstPointsOffTheLineAndOffThePlane) {
  // Points 3..9 on the line of points 1 and 2, point 10 off the line, point 11 off the plane.
  std::vector<Point> p = {{0, 0, 0}, {1, 1, 1}};
  for (int k = 3; k <= 9; ++k) p.push_back({double(k), double(k), double(k)});
  p.push_back({1, 0, 0});    // 10
  p.push_back({2, 2, 2.5});  // 11: off the plane y = z of points 1, 2 and 10
  p.push_back({5, 5, 5});
  Cloud cloud(p);
  ASSERT_EQ(frstet(cloud.m.numpts, cloud.m.vcl, cloud.m.vm), kOk);
  const idx want[] = {0, 1, 2, 10, 11, 5, 6, 7, 8, 9, 3, 4, 12};
  for (idx j = 1; j <= 12; ++j) EXPECT_EQ(cloud.m.vm[j], want[j]) << j;
}

TEST(Frstet, PointsInThePlaneBeforeTheFourthStayInOrder) {
  Cloud cloud({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}, {0, 0, 1}});
  ASSERT_EQ(frstet(cloud.m.numpts, cloud.m.vcl, cloud.m.vm), kOk);
  const idx want[] = {0, 1, 2, 3, 6, 5, 4};
  for (idx j = 1; j <= 6; ++j) EXPECT_EQ(cloud.m.vm[j], want[j]) << j;
}

}  // namespace
}  // namespace dv
