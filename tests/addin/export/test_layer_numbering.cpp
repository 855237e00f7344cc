// SPDX-License-Identifier: GPL-3.0-or-later
// Numbering of new layers and the colour components of the layer colour.
#include <gtest/gtest.h>

#include "dvp/error.h"
#include "export/ACADMod.h"
#include "export/Layers.h"

namespace {

// HighestLayerNumber finds the prefix anywhere in a name in any case, skips blanks after it and
// reads the number that follows; a name with no number there counts as 0, and the largest number
// found is returned.
TEST(LayerNumbering, HighestNumberAfterThePrefix) {
  using V = std::vector<std::string>;
  EXPECT_EQ(dv::HighestLayerNumber(V{"0", "Defpoints"}, "Dorvane"), 0);
  EXPECT_EQ(dv::HighestLayerNumber(V{"0", "Dorvane1", "Dorvane7"}, "Dorvane"), 7);   // gaps are not filled
  EXPECT_EQ(dv::HighestLayerNumber(V{"OldDorvane5"}, "Dorvane"), 5);                 // anywhere in the name
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane7b"}, "Dorvane"), 7);
  EXPECT_EQ(dv::HighestLayerNumber(V{"DORVANE9", "dorvane4"}, "Dorvane"), 9);         // any case
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane2", "dvtext5", "DVTEXT3"}, "DvText"), 5);
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane"}, "Dorvane"), 0);
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane 12"}, "Dorvane"), 12);                  // blanks skipped
  // The numbers are rounded halves to even: "2.5" gives 2 and "3.5" gives 4, so the result is 4
  // and not 3.5 or 3.
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane2.5", "Dorvane3.5"}, "Dorvane"), 4);     // halves to even
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane3", "DvText9"}, "DvText"), 9);          // series apart
  EXPECT_EQ(dv::HighestLayerNumber(V{"DvText9"}, "Dorvane"), 0);
  EXPECT_EQ(dv::HighestLayerNumber(V{"Dorvane-3"}, "Dorvane"), 0);
}

TEST(LayerNumbering, NumberTooLargeIsAnError) {
  // A number too large to hold is thrown as dvp::PlatformError and not returned as a wrapped
  // value.
  EXPECT_THROW(dv::HighestLayerNumber({"Dorvane99999999999"}, "Dorvane"), dvp::PlatformError);
}

TEST(SplitColor, Components) {
  struct Case { std::int32_t color; int r, g, b; };
  // Red comes from the low byte, green from the next and blue from the third, as 0x123456 gives
  // 0x56, 0x34, 0x12; the last three cases show that the split keeps a sign and a carry rather
  // than masking bytes.
  const Case cases[] = {
      {65535, 255, 255, 0}, {255, 255, 0, 0}, {0, 0, 0, 0}, {16777215, 255, 255, 255},
      {0x123456, 0x56, 0x34, 0x12}, {-1, -1, 0, 0}, {-256, 0, -1, 0}, {16777216, 0, 0, 256},
  };
  for (const auto& c : cases) {
    // Each output starts at 7, so a component that SplitColor leaves unwritten fails the check.
    std::int16_t r = 7, g = 7, b = 7;
    dv::SplitColor(c.color, r, g, b);
    EXPECT_EQ(r, c.r) << c.color;
    EXPECT_EQ(g, c.g) << c.color;
    EXPECT_EQ(b, c.b) << c.color;
  }
}

}  // namespace
