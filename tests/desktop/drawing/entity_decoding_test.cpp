// SPDX-License-Identifier: GPL-3.0-or-later
// What the drawing window reads from the entities beyond lines, arcs and plain texts: the
// direction of MTEXT (degrees, embedded parts), caret codes, attributes under their reference,
// lineweights, tables, jogged radius dimensions, the extents of arcs and texts, and entities
// whose data is damaged or hostile (proxy graphics, splines, hatch patterns), which must end in
// a picture of what can be read, never a crash or a hang.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "drawing/dxf_scene.h"
#include "scene_queries.h"

namespace dvq::drawing {
namespace {

using namespace scene_test;

TEST(EntityDecoding, MTextDirectionInDegreesAndEmbeddedPartsIgnored) {
  // R2018 writes a copy of the insertion point as 11/21 in the embedded part after group 101.
  const std::string embedded = "|101|Embedded Object|70|1|10|1|20|0|30|0|11|25|21|40|31|0|40|2.5|41|0|46|0";
  struct Case {
    const char* name;
    std::string tags;
    double rotation;   // radians
  } cases[] = {
      {"angle 90 in degrees", "|50|90", kPi / 2},
      {"angle 30", "|50|30", kPi / 6},
      {"direction vector", "|11|0|21|-1|31|0", -kPi / 2},
      {"angle 90 with an embedded part", "|50|90" + embedded, kPi / 2},
      {"no direction with an embedded part", embedded, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = ReadEntities("0|MTEXT|8|0|10|25|20|40|30|0|40|2.5|71|7|1|Margin label" + c.tags);
    ASSERT_EQ(Texts(s).size(), 1u);
    EXPECT_NEAR(Texts(s)[0].rotation, c.rotation, 1e-12);
    EXPECT_NEAR(Texts(s)[0].at.x, 25, 1e-12);
  }
}

TEST(EntityDecoding, CaretCodesInTexts) {
  Scene s = ReadEntities("0|TEXT|8|0|10|0|20|0|30|0|40|1|1|A^JB^ C^IE"
                         "|0|MTEXT|8|0|10|0|20|9|30|0|40|1|1|Line 1^JLine 2^M^JB^IC^ D");
  std::vector<Text> t = Texts(s);
  ASSERT_EQ(t.size(), 2u);
  if (t[0].lines.size() > 1) std::swap(t[0], t[1]);
  EXPECT_EQ(t[0].lines, std::vector<std::string>{"A B^C E"});   // one line: controls as blanks
  EXPECT_EQ(t[1].lines, (std::vector<std::string>{"Line 1", "Line 2", "B   C^D"}));
}

TEST(EntityDecoding, AttributesAndDefinitions) {
  const std::string layers = "0|LAYER|2|0|70|0|62|7|0|LAYER|2|Off|70|0|62|-1|0|LAYER|2|Notes|70|0|62|3";
  const std::string blocks = "0|BLOCK|8|0|2|B|70|2|10|0|20|0|30|0|3|B|0|ATTDEF|8|0|10|0|20|0|30|0|40|1|1|x|2|INSIDE|70|0"
                             "|0|ENDBLK|8|0";
  Scene s = ReadEntities(
      "0|INSERT|8|Off|66|1|2|B|10|0|20|0|30|0|0|ATTRIB|8|Notes|10|0|20|0|30|0|40|1|1|P7|2|INSIDE|70|0|0|SEQEND|8|Off"
      "|0|ATTDEF|8|Notes|10|5|20|5|30|0|40|1|1|default|2|OUTSIDE|70|0",
      blocks, layers);
  std::vector<std::string> shown;
  int off = -1, notes = -1;
  for (size_t i = 0; i < s.layers.size(); ++i) {
    if (s.layers[i].name == "Off") off = static_cast<int>(i);
    if (s.layers[i].name == "Notes") notes = static_cast<int>(i);
  }
  for (const auto& b : s.batches)
    for (const auto& t : b.texts) {
      if (t.lines[0] == "P7") {
        EXPECT_EQ(b.layer, notes);
        EXPECT_EQ(b.insert_layer, off) << "the attribute is hidden with its reference's layer";
      }
      shown.push_back(t.lines[0]);
    }
  // The definition in model space shows its tag; the one inside the block shows nothing.
  EXPECT_EQ(shown.size(), 2u);
  EXPECT_NE(std::find(shown.begin(), shown.end(), "OUTSIDE"), shown.end());
  EXPECT_EQ(std::find(shown.begin(), shown.end(), "INSIDE"), shown.end());
}

TEST(EntityDecoding, LineweightsByEntityLayerBlockAndDefault) {
  const std::string layers = "0|LAYER|2|0|70|0|62|7|370|-3|0|LAYER|2|Heavy|70|0|62|1|370|70";
  const std::string blocks = "0|BLOCK|8|0|2|B|70|0|10|0|20|0|30|0|3|B"
                             "|0|LINE|8|0|62|3|370|-2|10|0|20|0|30|0|11|1|21|0|31|0|0|ENDBLK|8|0";
  Scene s = ReadEntities("0|LINE|8|Heavy|62|1|10|0|20|0|30|0|11|1|21|0|31|0"                // by layer: 70
                         "|0|LINE|8|0|62|2|370|50|10|0|20|0|30|0|11|1|21|0|31|0"            // its own: 50
                         "|0|LINE|8|0|62|4|370|-3|10|0|20|0|30|0|11|1|21|0|31|0"            // default: $LWDEFAULT
                         "|0|INSERT|8|0|62|5|370|100|2|B|10|0|20|0|30|0",                   // by block: 100
                         blocks, layers, "9|$ACADVER|1|AC1018|9|$LWDEFAULT|70|35");
  struct Expect {
    std::uint32_t rgb;
    int lineweight;
  } expected[] = {{0xFF0000, 70}, {0xFFFF00, 50}, {0x00FFFF, 35}, {0x00FF00, 100}};
  for (const auto& e : expected) {
    bool found = false;
    for (const auto& b : s.batches)
      if (b.rgb == e.rgb && !b.segments.empty()) {
        found = true;
        EXPECT_EQ(b.lineweight, e.lineweight) << std::hex << e.rgb;
      }
    EXPECT_TRUE(found) << std::hex << e.rgb;
  }
}

TEST(EntityDecoding, TablesAndJoggedRadiusDimensions) {
  // A table's picture is the anonymous block *T1, placed at the table's insertion point.
  const std::string table_block = "0|BLOCK|8|0|2|*T1|70|1|10|0|20|0|30|0|3|*T1"
                                  "|0|LINE|8|0|10|0|20|0|30|0|11|10|21|0|31|0|0|ENDBLK|8|0";
  Scene s = ReadEntities("0|ACAD_TABLE|8|0|100|AcDbEntity|100|AcDbBlockReference|2|*T1|10|100|20|50|30|0"
                         "|100|AcDbTable|280|0|342|1F|343|20|11|1|21|0|31|0|90|22|91|1|92|1",
                         table_block);
  EXPECT_TRUE(HasSegment(s, {100, 50}, {110, 50}));
  EXPECT_TRUE(s.note.empty()) << s.note;

  // Without a block: from the centre (10) through the moved centre (14), the jog (15), to the
  // chord point (13) on the radius line.
  s = ReadEntities("0|LARGE_RADIAL_DIMENSION|8|0|100|AcDbDimension|2||10|0|20|0|30|0|11|60|21|75|31|0|70|9"
                   "|100|AcDbRadialDimensionLarge|13|70.710678|21|0|23|70.710678|33|0|14|60|24|30|34|0"
                   "|15|55|25|45|35|0|40|0.7853");
  EXPECT_TRUE(HasSegment(s, {60, 30}, {55, 45}, 1e-6)) << "moved centre to the jog";
  EXPECT_TRUE(HasSegment(s, {50, 50}, {70.710678, 70.710678}, 1e-5)) << "on along the radius to the curve";
  EXPECT_FALSE(Texts(s).empty()) << "the measurement";
  EXPECT_EQ(Texts(s)[0].lines[0].rfind("R100", 0), 0u) << Texts(s)[0].lines[0];
}

TEST(EntityDecoding, ExtentsFollowTheRealShapes) {
  struct Case {
    const char* name;
    std::string entities;
    Box extent;
    double tol;
  } cases[] = {
      {"quarter arc", "0|ARC|8|0|10|0|20|0|30|0|40|10|50|0|51|90", {0, 0, 10, 10}, 1e-9},
      {"arc through 180 degrees", "0|ARC|8|0|10|0|20|0|30|0|40|10|50|135|51|225", {-10, -7.0710678, -7.0710678, 7.0710678}, 1e-6},
      {"half ellipse", "0|ELLIPSE|8|0|10|0|20|0|30|0|11|20|21|0|31|0|40|0.5|41|0|42|3.14159265358979", {-20, 0, 20, 10}, 1e-6},
      {"bulged polyline", "0|LWPOLYLINE|8|0|90|2|70|0|10|0|20|0|42|1|10|10|20|0", {0, -5, 10, 0}, 1e-9},
      // Four characters 1 high turned a quarter: up the page from the insertion point, the
      // capitals reaching a height to the left.
      {"turned text", "0|TEXT|8|0|10|0|20|0|30|0|40|1|1|ABCD|50|90", {-1, 0, 0.3, 3.2}, 0.35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = ReadEntities(c.entities);
    EXPECT_NEAR(s.extents.x0, c.extent.x0, c.tol);
    EXPECT_NEAR(s.extents.y0, c.extent.y0, c.tol);
    EXPECT_NEAR(s.extents.x1, c.extent.x1, c.tol);
    EXPECT_NEAR(s.extents.y1, c.extent.y1, c.tol);
  }
}

// Proxy graphics as hex: a header and commands of (size, type, data).
std::string Hex(const std::vector<unsigned char>& b) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (unsigned char c : b) (s += digits[c >> 4]) += digits[c & 15];
  return s;
}
void PutU32(std::vector<unsigned char>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void PutF64(std::vector<unsigned char>& b, double v) {
  unsigned char raw[8];
  std::memcpy(raw, &v, 8);
  b.insert(b.end(), raw, raw + 8);
}
std::string ProxyEntity(const std::vector<unsigned char>& stream) {
  std::string s = "0|AECC_COGO_POINT|8|0|100|AcDbEntity|92|" + std::to_string(stream.size());
  const std::string hex = Hex(stream);
  for (size_t i = 0; i < hex.size(); i += 254) s += "|310|" + hex.substr(i, 254);
  return s;
}
std::vector<unsigned char> Line(std::uint32_t claimed_points, double x0, double x1) {
  std::vector<unsigned char> cmd;
  PutU32(cmd, 8 + 4 + 48);
  PutU32(cmd, 6);
  PutU32(cmd, claimed_points);
  for (double x : {x0, x1}) PutF64(cmd, x), PutF64(cmd, 0), PutF64(cmd, 0);
  return cmd;
}
std::vector<unsigned char> Stream(std::vector<std::vector<unsigned char>> commands) {
  std::vector<unsigned char> body;
  for (auto& c : commands) body.insert(body.end(), c.begin(), c.end());
  std::vector<unsigned char> s;
  PutU32(s, static_cast<std::uint32_t>(8 + body.size()));
  PutU32(s, static_cast<std::uint32_t>(commands.size()));
  s.insert(s.end(), body.begin(), body.end());
  return s;
}

TEST(EntityDecoding, DamagedProxyGraphicsDrawWhatCanBeRead) {
  std::vector<unsigned char> huge_size = Line(2, 0, 1);
  huge_size[0] = 0xFF, huge_size[3] = 0x7F;   // claims 2 GB
  std::vector<unsigned char> zero_size = Line(2, 0, 1);
  std::fill(zero_size.begin(), zero_size.begin() + 4, 0);
  struct Case {
    const char* name;
    std::vector<unsigned char> stream;
    size_t segments;
  } cases[] = {
      {"whole", Stream({Line(2, 0, 1), Line(2, 5, 6)}), 2},
      {"a command larger than the stream", Stream({Line(2, 0, 1), huge_size}), 1},
      {"a command of size zero", Stream({Line(2, 0, 1), zero_size, Line(2, 5, 6)}), 1},
      {"more points claimed than held", Stream({Line(1000000, 0, 1), Line(2, 5, 6)}), 1},
      {"cut off", [] {
         auto s = Stream({Line(2, 0, 1), Line(2, 5, 6)});
         s.resize(s.size() - 10);
         return s;
       }(), 1},
      {"nothing but a header", Stream({}), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = ReadEntities(ProxyEntity(c.stream));
    EXPECT_EQ(Segments(s).size(), c.segments);
    EXPECT_EQ(s.note.find("not shown") != std::string::npos, c.segments == 0) << s.note;
  }
  // Hex that is no hex, and a size that is no number: the entity is listed as not shown.
  Scene s = ReadEntities("0|AECC_COGO_POINT|8|0|92|60|310|XYZ|0|AECC_COGO_POINT|8|0|92|many|310|00");
  EXPECT_NE(s.note.find("not shown: 2 AECC_COGO_POINT"), std::string::npos) << s.note;
}

TEST(EntityDecoding, HostileSplinesAndHatchesEndQuickly) {
  // Knots that do not fit the control points, a degree beyond them, weights of zero.
  Scene s = ReadEntities("0|SPLINE|8|0|70|8|71|99|72|3|73|4|40|0|40|5|40|1"
                         "|10|0|20|0|30|0|10|1|20|1|30|0|10|2|20|0|30|0|10|3|20|1|30|0|41|0|41|0|41|0|41|0");
  EXPECT_GT(Segments(s).size(), 2u);
  // A pattern of lines a millionth apart over a square of 1000: too dense, filled instead.
  s = ReadEntities("0|HATCH|8|0|10|0|20|0|30|0|2|DENSE|70|0|71|0|91|1|92|2|72|0|73|1|93|4"
                   "|10|0|20|0|10|1000|20|0|10|1000|20|1000|10|0|20|1000|97|0|75|0|76|1|52|0|41|1|77|0|78|1"
                   "|53|45|43|0|44|0|45|0|46|0.000001|79|0|98|0");
  size_t fills = 0;
  for (const auto& b : s.batches) fills += b.fills.size();
  EXPECT_EQ(fills, 1u);
  EXPECT_NE(s.note.find("too dense"), std::string::npos) << s.note;
  // Dashes a billionth long on a long line: refused the same way.
  s = ReadEntities("0|HATCH|8|0|10|0|20|0|30|0|2|DOTS|70|0|71|0|91|1|92|2|72|0|73|1|93|4"
                   "|10|0|20|0|10|1000|20|0|10|1000|20|10|10|0|20|10|97|0|75|0|76|1|52|0|41|1|77|0|78|1"
                   "|53|0|43|0|44|0|45|0|46|5|79|2|49|0.000000001|49|-0.000000001|98|0");
  EXPECT_NE(s.note.find("too dense"), std::string::npos) << s.note;
}

}  // namespace
}  // namespace dvq::drawing
