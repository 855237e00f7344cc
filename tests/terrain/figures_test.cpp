// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of a surface and volumes against a datum: known shapes, and random terrains against
// prisms clipped exactly by the datum plane (rational arithmetic in the oracle).
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <sstream>

#include "comma_locale.h"
#include "dvt/figures.h"
#include "dvt/number_text.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

TEST(Figures, OfAnInclinedSquare) {
  // The square 0..10 in plan on the plane z = 100 + 0.3 x + 0.4 y: its area in space is the
  // plan area times sqrt(1 + 0.3^2 + 0.4^2).
  Points p;
  for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {0, 10}, {10, 10}}) p.Add(x, y, 100 + 0.3 * x + 0.4 * y);
  const Surface s = Surface::Build(p.arrays());
  const SurfaceFigures f = ComputeFigures(s);
  EXPECT_EQ(f.points, 4);
  EXPECT_EQ(f.triangles, 2);
  EXPECT_DOUBLE_EQ(f.plan_area, 100);
  EXPECT_NEAR(f.surface_area, 100 * std::sqrt(1.25), 1e-12);
  EXPECT_EQ(f.z_min, 100);
  EXPECT_EQ(f.z_max, 107);
  EXPECT_EQ(FormatFigures(f),
            "surface: 4 points, 2 triangles, plan area 100.000, surface area 111.803, elevation 100.000 to 107.000");
  // The datum through the middle: the plane's wedge above and below are equal halves.
  const DatumVolumes v = ComputeVolumes(s, 103.5);
  EXPECT_NEAR(v.above, v.below, 1e-12);
  EXPECT_EQ(FormatVolumes(103.5, v), "volume against datum 103.5: above " + FormatDecimal(v.above, 3) + ", below " +
                                         FormatDecimal(v.below, 3));
}

TEST(Figures, VolumesMatchPrismsClippedExactly) {
  struct Case {
    const char* name;
    unsigned seed;
    double datum;
  };
  const Case cases[] = {
      {"datum below everything", 51, 50},
      {"datum above everything", 52, 150},
      {"datum through the terrain", 53, 100.25},
      {"datum at a vertex elevation", 54, 0},  // set below to an actual vertex elevation
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    Points p = test::RandomTerrain(600, c.seed);
    if (c.datum == 0) c.datum = p.z[17];
    const Surface s = Surface::Build(p.arrays());
    const DatumVolumes v = ComputeVolumes(s, c.datum);
    std::istringstream oracle(test::Oracle("volumes", test::MeshText(s.vertices(), s.triangles()), test::Num(c.datum)));
    double above = -1, below = -1;
    oracle >> above >> below;
    EXPECT_NEAR(v.above, above, 1e-9 * std::max(1.0, above));
    EXPECT_NEAR(v.below, below, 1e-9 * std::max(1.0, below));
    EXPECT_GE(v.above, 0);
    EXPECT_GE(v.below, 0);
  }
}

TEST(Figures, VolumesOverATrimmedSurfaceLeaveTheGapsOut) {
  const Points p = test::RandomTerrain(500, 61);
  SurfaceOptions o;
  o.max_edge = 50;
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_GT(s.report().dropped_triangles, 0);
  const DatumVolumes v = ComputeVolumes(s, 0);
  const SurfaceFigures f = ComputeFigures(s);
  // Everything above the datum: the volume is the sum of prisms, area times mean height.
  double prisms = 0;
  for (const Triangle& t : s.triangles()) {
    const Vertex &a = s.vertices()[t[0]], &b = s.vertices()[t[1]], &c = s.vertices()[t[2]];
    prisms += 0.5 * std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * (a.z + b.z + c.z) / 3;
  }
  EXPECT_NEAR(v.above, prisms, 1e-9 * prisms);
  EXPECT_EQ(v.below, 0);
  EXPECT_LT(f.plan_area, 1000.0 * 1000.0);
}

TEST(Figures, NumbersArePlainDecimalsWithAPoint) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1234.5678, 3, "1234.568"}, {1e20, 2, "100000000000000000000.00"}, {-0.0004, 3, "0.000"},
      {-2.5, 0, "-2"},            {0.000001234, 3, "0.000"},             {7, 3, "7.000"},
  };
  // Whatever the user's locale: a German one writes a comma in printf.
  dvtest::CommaLocale german;
  if (!german.ok()) GTEST_SKIP() << "no German locale here, and none could be made";
  for (const Case& c : cases) EXPECT_EQ(FormatDecimal(c.value, c.decimals), c.text) << c.value;
  EXPECT_EQ(FormatShortest(212.345), "212.345");
  EXPECT_EQ(FormatShortest(1e-7), "0.0000001");
  EXPECT_EQ(FormatShortest(-0.0), "0");
  EXPECT_EQ(FormatShortest(0.1 + 0.2), "0.30000000000000004");
}

}  // namespace
}  // namespace dvt
