// SPDX-License-Identifier: GPL-3.0-or-later
// Elevation texts along major contours: evenly spread, turned along the line, never upside
// down; and the text of a level.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dvt/labels.h"

namespace dvt {
namespace {

// Only the points and the closed flag are set; every other field of the contour keeps its default.
Contour Line(std::vector<PlanPoint> points, bool closed = false) {
  Contour c;
  c.points = std::move(points);
  c.closed = closed;
  return c;
}

TEST(Labels, AreSpreadEvenlyAndReadUpright) {
  constexpr double pi = std::numbers::pi;
  struct Case {
    const char* name;
    Contour line;
    double spacing, width;
    std::vector<LabelPlacement> expected;
  };
  // Each text sits at the middle of an equal share of the length: 100 long at spacing 25 gives 4
  // shares, centred at 12.5, 37.5, 62.5 and 87.5; at spacing 45, 100 / 45 = 2.2 rounds to 2
  // shares, centred at 25 and 75. Angles stay upright, so westwards reads 0 and southwards pi / 2.
  // The closed square, 40 round at spacing 10, gets one text per side.
  const Case cases[] = {
      {"eastwards, 100 long, every 25", Line({{0, 0}, {100, 0}}), 25, 4,
       {{12.5, 0, 0}, {37.5, 0, 0}, {62.5, 0, 0}, {87.5, 0, 0}}},
      {"westwards reads the same way up", Line({{100, 0}, {0, 0}}), 50, 4, {{75, 0, 0}, {25, 0, 0}}},
      {"southwards is turned to read upwards", Line({{0, 10}, {0, -10}}), 100, 2, {{0, 0, pi / 2}}},
      {"spacing rounds to the nearest count", Line({{0, 0}, {100, 0}}), 45, 4, {{25, 0, 0}, {75, 0, 0}}},
      {"no spacing: one in the middle", Line({{0, 0}, {10, 10}, {20, 0}}), 0, 2, {{10, 10, 0}}},
      {"shorter than two texts: none", Line({{0, 0}, {7, 0}}), 10, 4, {}},
      {"a closed square all round", Line({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true), 10, 1,
       {{5, 0, 0}, {10, 5, pi / 2}, {5, 10, 0}, {0, 5, pi / 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<LabelPlacement> got = PlaceLabels(c.line, c.spacing, c.width);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-12);
      EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-12);
      EXPECT_NEAR(got[i].angle, c.expected[i].angle, 1e-12);
    }
  }
}

TEST(Labels, FollowTheChordAcrossTheTextNotOneShortSegment) {
  // A line with a small zig-zag: the text over it takes the line's general direction.
  std::vector<PlanPoint> points;
  // Each unit step climbs or drops 0.5, so a single segment leans about 27 degrees, while the
  // chord across the 20-wide text is nearly flat.
  for (int i = 0; i <= 100; ++i) points.push_back({i * 1.0, (i % 2) * 0.5});
  const auto got = PlaceLabels(Line(points), 1000, 20);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NEAR(got[0].angle, 0, 0.03);
  // With many texts along the zig-zag, every angle still falls in the upright range above -pi / 2
  // and up to pi / 2.
  for (const LabelPlacement& l : PlaceLabels(Line(points), 7, 3)) {
    EXPECT_GT(l.angle, -std::numbers::pi / 2);
    EXPECT_LE(l.angle, std::numbers::pi / 2);
  }
}

TEST(Labels, LevelTextHasTheIntervalsDecimals) {
  struct Case {
    double level, interval;
    const char* text;
  };
  // The decimals come from the interval, not the level: 212 at interval 0.5 keeps one decimal as
  // 212.0, and at interval 2 none.
  const Case cases[] = {
      {212.5, 0.5, "212.5"}, {212, 0.5, "212.0"},   {212, 2, "212"},          {0.3, 0.1, "0.3"},
      {-1.25, 0.25, "-1.25"}, {1e-05, 1e-05, "0.00001"}, {1500, 500, "1500"}, {-0.0, 1, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatLevel(c.level, c.interval), c.text) << c.level << " " << c.interval;
}

}  // namespace
}  // namespace dvt
