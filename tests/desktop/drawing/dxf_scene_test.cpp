// SPDX-License-Identifier: GPL-3.0-or-later
// Reading drawings into what the drawing window shows: entity geometry (object coordinates,
// bulges, meshes, block references), layers and colours, texts and their encodings, the survey
// points' labels, and damaged or hostile files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "comma_locale.h"
#include "drawing/dimension_style.h"
#include "drawing/dxf_scene.h"
#include "drawing/point_labels.h"
#include "dvp/error.h"
#include "dxf_fixture.h"
#include "scene_queries.h"

namespace dvq::drawing {
namespace {

using dvtest::Dxf;
using dvtest::Tags;

using namespace scene_test;

Scene Read(const Dxf& d, const ReadLimits& limits = {}) { return ReadScene(d.Text(), limits); }

Vec2 ArcAt(const Arc& a, double t) {
  return {a.centre.x + a.u.x * std::cos(t) + a.v.x * std::sin(t), a.centre.y + a.u.y * std::cos(t) + a.v.y * std::sin(t)};
}

std::string ReadError(const std::string& text) {
  try {
    ReadScene(text);
  } catch (const dvp::PlatformError& e) {
    return e.description();
  }
  return "(read without error)";
}

// Line-like entities: how many segments they become and where one of them lies.
TEST(DxfScene, EntitiesBecomeSegments) {
  struct Case {
    const char* name;
    std::string entities;
    size_t segments;
    Vec2 a, b;   // one of the segments
  };
  const std::string polyface =   // two triangles sharing the edge 2-3, as the export writes them
      "0|POLYLINE|8|0|66|1|10|0|20|0|30|0|70|64|71|4|72|2"
      "|0|VERTEX|8|0|10|0|20|0|30|1|70|192|0|VERTEX|8|0|10|10|20|0|30|2|70|192"
      "|0|VERTEX|8|0|10|0|20|10|30|3|70|192|0|VERTEX|8|0|10|10|20|10|30|4|70|192"
      "|0|VERTEX|8|0|10|0|20|0|30|0|70|128|71|1|72|2|73|3|74|3"
      "|0|VERTEX|8|0|10|0|20|0|30|0|70|128|71|2|72|4|73|3|74|3|0|SEQEND|8|0";
  std::string hidden_edge = polyface;   // the second face's edge 2-4 made invisible
  hidden_edge.replace(hidden_edge.find("71|2|72|4"), 9, "71|-2|72|4");
  const std::vector<Case> cases = {
      {"line", "0|LINE|8|0|10|1|20|2|30|0|11|3|21|4|31|0", 1, {1, 2}, {3, 4}},
      {"closed lwpolyline", "0|LWPOLYLINE|8|0|90|4|70|1|10|0|20|0|10|5|20|0|10|5|20|5|10|0|20|5", 4, {0, 5}, {0, 0}},
      {"open 3-D polyline",
       "0|POLYLINE|8|0|66|1|70|8|0|VERTEX|8|0|10|1|20|1|30|5|70|32|0|VERTEX|8|0|10|2|20|1|30|6|70|32"
       "|0|VERTEX|8|0|10|2|20|3|30|7|70|32|0|SEQEND|8|0",
       2, {2, 1}, {2, 3}},
      {"polyface mesh: shared edge once", polyface, 5, {10, 0}, {0, 10}},
      {"polyface mesh: invisible edge", hidden_edge, 4, {10, 10}, {0, 10}},
      {"3dface with an invisible edge", "0|3DFACE|8|0|10|0|20|0|30|0|11|4|21|0|31|0|12|4|22|4|32|0|13|0|23|4|33|0|70|2", 3,
       {0, 4}, {0, 0}},
      {"polygon mesh 2x3", [] {
         std::string s = "0|POLYLINE|8|0|66|1|70|16|71|2|72|3";
         for (int i = 0; i < 2; ++i)
           for (int j = 0; j < 3; ++j) s += "|0|VERTEX|8|0|10|" + std::to_string(j) + "|20|" + std::to_string(i) + "|30|0|70|64";
         return s + "|0|SEQEND|8|0";
       }(),
       7, {2, 0}, {2, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = ReadEntities(c.entities);
    EXPECT_EQ(Segments(s).size(), c.segments);
    EXPECT_TRUE(HasSegment(s, c.a, c.b));
  }
}

TEST(DxfScene, ArcsBulgesAndObjectCoordinates) {
  // A bulge of 1 from (0,0) to (10,0) is the half circle below the chord, about (5,0).
  Scene s = ReadEntities("0|LWPOLYLINE|8|0|90|2|70|0|10|0|20|0|42|1|10|10|20|0");
  ASSERT_EQ(Arcs(s).size(), 1u);
  Arc a = Arcs(s)[0];
  EXPECT_NEAR(a.t1 - a.t0, kPi, 1e-12);
  Vec2 mid = ArcAt(a, (a.t0 + a.t1) / 2);
  EXPECT_NEAR(mid.x, 5, 1e-9);
  EXPECT_NEAR(mid.y, -5, 1e-9);
  Vec2 start = ArcAt(a, a.t0), end = ArcAt(a, a.t1);
  EXPECT_NEAR(std::fabs(start.x - end.x), 10, 1e-9);

  // A circle whose extrusion points down has its object x axis reversed.
  s = ReadEntities("0|CIRCLE|8|0|10|3|20|4|30|0|40|2|210|0|220|0|230|-1");
  ASSERT_EQ(Arcs(s).size(), 1u);
  EXPECT_NEAR(Arcs(s)[0].centre.x, -3, 1e-12);
  EXPECT_NEAR(Arcs(s)[0].centre.y, 4, 1e-12);
  EXPECT_NEAR(s.extents.x0, -5, 1e-9);
  EXPECT_NEAR(s.extents.y1, 6, 1e-9);

  // An arc from 350 to 10 degrees runs through 0 degrees, not the long way round.
  s = ReadEntities("0|ARC|8|0|10|0|20|0|30|0|40|1|50|350|51|10");
  ASSERT_EQ(Arcs(s).size(), 1u);
  EXPECT_NEAR(Arcs(s)[0].t1 - Arcs(s)[0].t0, 20 * kPi / 180, 1e-12);
}

TEST(DxfScene, BlockReferencesArePlacedScaledRotatedAndNested) {
  const std::string blocks =
      "0|BLOCK|8|0|2|Tick|70|0|10|1|20|0|30|0|3|Tick|0|LINE|8|0|10|1|20|0|30|0|11|2|21|0|31|0|0|ENDBLK|8|0"
      "|0|BLOCK|8|0|2|Pair|70|0|10|0|20|0|30|0|3|Pair|0|INSERT|8|0|2|Tick|10|1|20|0|30|0|0|ENDBLK|8|0";
  struct Case {
    const char* name;
    std::string insert;
    Vec2 a, b;
  };
  const std::vector<Case> cases = {
      // Tick's line runs from its base point one unit along x.
      {"moved", "0|INSERT|8|0|2|Tick|10|10|20|10|30|0", {10, 10}, {11, 10}},
      {"scaled and turned", "0|INSERT|8|0|2|Tick|10|10|20|10|30|0|41|2|42|2|50|90", {10, 10}, {10, 12}},
      {"mirrored", "0|INSERT|8|0|2|Tick|10|10|20|10|30|0|41|-1", {10, 10}, {9, 10}},
            // Pair holds Tick at (1,0): the line runs from (1,0) to (2,0) in Pair, then turns about Pair's base.
      {"nested and turned", "0|INSERT|8|0|2|Pair|10|100|20|0|30|0|50|90", {100, 1}, {100, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s = ReadEntities(c.insert, blocks);
    ASSERT_EQ(Segments(s).size(), 1u);
    EXPECT_TRUE(HasSegment(s, c.a, c.b)) << Segments(s)[0].a.x << "," << Segments(s)[0].a.y << " - "
                                         << Segments(s)[0].b.x << "," << Segments(s)[0].b.y;
  }
  // Three columns of copies, five units apart.
  Scene s = ReadEntities("0|INSERT|8|0|2|Tick|10|0|20|0|30|0|70|3|44|5", blocks);
  EXPECT_EQ(Segments(s).size(), 3u);
  EXPECT_TRUE(HasSegment(s, {10, 0}, {11, 0}));
}

TEST(DxfScene, LayersAndColours) {
  Dxf d;
  d.layers =
      "0|LAYER|2|0|70|0|62|7|6|Continuous"
      "|0|LAYER|2|Survey|70|0|62|2|420|16744448|6|Continuous"   // 0xFF8000 beside ACI 2
      "|0|LAYER|2|Hidden|70|0|62|-3|6|Continuous"
      "|0|LAYER|2|Frozen|70|1|62|4|6|Continuous";
  d.blocks = "0|BLOCK|8|0|2|B|70|0|10|0|20|0|30|0|3|B|0|LINE|8|0|62|0|10|0|20|0|30|0|11|1|21|0|31|0|0|ENDBLK|8|0";
  d.entities =
      "0|LINE|8|Survey|10|0|20|0|30|0|11|1|21|1|31|0"          // by layer: the true colour
      "|0|LINE|8|Survey|62|1|10|0|20|0|30|0|11|2|21|2|31|0"    // red
      "|0|LINE|8|Survey|420|255|10|0|20|0|30|0|11|3|21|3|31|0" // its own true colour, blue
      "|0|INSERT|8|Survey|62|3|2|B|10|5|20|5|30|0"             // block contents by block: green
      "|0|LINE|8|Nowhere|10|0|20|0|30|0|11|4|21|4|31|0";       // a layer missing from the table
  Scene s = Read(d);
  auto layer = [&](const std::string& name) {
    for (size_t i = 0; i < s.layers.size(); ++i)
      if (s.layers[i].name == name) return static_cast<int>(i);
    return -1;
  };
  const int survey = layer("Survey");
  ASSERT_GE(survey, 0);
  EXPECT_EQ(s.layers[static_cast<size_t>(survey)].rgb, 0xFF8000u);
  EXPECT_TRUE(s.layers[static_cast<size_t>(layer("Hidden"))].off);
  EXPECT_TRUE(s.layers[static_cast<size_t>(layer("Frozen"))].frozen);
  EXPECT_EQ(s.layers[static_cast<size_t>(layer("Frozen"))].rgb, 0x00FFFFu);
  ASSERT_GE(layer("Nowhere"), 0);

  struct Expect {
    int layer, insert_layer;
    std::uint32_t rgb;
  };
  const std::vector<Expect> expected = {
      {survey, -1, 0xFF8000}, {survey, -1, 0xFF0000}, {survey, -1, 0x0000FF}, {survey, survey, 0x00FF00},
      {layer("Nowhere"), -1, 0xFFFFFF}};
  for (const auto& e : expected) {
    bool found = false;
    for (const auto& b : s.batches)
      found = found || (b.layer == e.layer && b.insert_layer == e.insert_layer && b.rgb == e.rgb && !b.segments.empty());
    EXPECT_TRUE(found) << "layer " << e.layer << " insert layer " << e.insert_layer << " colour " << std::hex << e.rgb;
  }
}

TEST(DxfScene, TextsInTheDrawingsCodePageAndWithControlCodes) {
  Dxf d;
  d.header = "9|$ACADVER|1|AC1018|9|$DWGCODEPAGE|3|ANSI_1252";
  d.entities = "0|TEXT|8|0|10|1|20|2|30|0|40|2.5|1|Caf\xE9 \\U+0394 45%%d %%p0.1|50|30"
               "|0|MTEXT|8|0|10|0|20|0|30|0|40|1|71|5|3|{\\fArial;Big}\\Pline 2 |1|\\S1/2;";
  Scene s = Read(d);
  std::vector<Text> t = Texts(s);
  ASSERT_EQ(t.size(), 2u);
  if (t[0].lines.size() > 1) std::swap(t[0], t[1]);   // the batch keeps texts in spatial order
  EXPECT_EQ(t[0].lines, std::vector<std::string>{"Caf\u00e9 \u0394 45\u00b0 \u00b10.1"});
  EXPECT_NEAR(t[0].rotation, kPi / 6, 1e-12);
  EXPECT_NEAR(t[0].height, 2.5, 1e-12);
  EXPECT_EQ(t[1].lines, (std::vector<std::string>{"Big", "line 2 1/2"}));
  EXPECT_EQ(t[1].valign, Text::VAlign::Middle);
  EXPECT_EQ(t[1].halign, Text::HAlign::Center);

  // From the 2007 format on, texts are UTF-8.
  d.header = "9|$ACADVER|1|AC1021";
  d.entities = "0|TEXT|8|0|10|0|20|0|30|0|40|1|1|\xC3\xA9t\xC3\xA9 \\U+00B2";
  EXPECT_EQ(Texts(Read(d))[0].lines[0], "\u00e9t\u00e9 \u00b2");
}

TEST(DxfScene, PointStyleAndSurveyPointLabels) {
  Dxf d;
  d.header = "9|$ACADVER|1|AC1018|9|$PDMODE|70|34|9|$PDSIZE|40|-2.5";
  // As the export writes them: label "ID  Z" at (x+d, y+d), description at (x+d, y-d), d = 1.
  d.entities =
      "0|POINT|8|Dorvane1|10|482150.125|20|5411320.5|30|215.437"
      "|0|POINT|8|Dorvane1|10|482151.125|20|5411321.5|30|215.5"
      "|0|POINT|8|Dorvane1|10|482160|20|5411330|30|7"
      "|0|TEXT|8|DvText1|10|482151.125|20|5411321.5|30|215.437|40|1.5|1|P0001  215.44"
      "|0|TEXT|8|DvText1|10|482151.125|20|5411319.5|30|215.437|40|1.5|1|kerb"
      "|0|TEXT|8|DvText1|10|482152.125|20|5411322.5|30|215.5|40|1.5|1|215.50"
      "|0|TEXT|8|DvText1|10|482160|20|5411330|30|7|40|1.5|1|STN 4";   // displacement 0
  Scene s = Read(d);
  EXPECT_EQ(s.pdmode, 34);
  EXPECT_DOUBLE_EQ(s.pdsize, -2.5);
  ASSERT_EQ(s.survey_points.size(), 3u);
  EXPECT_EQ(s.survey_points[0].id, "P0001");
  EXPECT_EQ(s.survey_points[0].description, "kerb");
  EXPECT_DOUBLE_EQ(s.survey_points[0].z, 215.437);
  EXPECT_EQ(s.survey_points[1].id, "");   // an elevation label has no ID
  EXPECT_EQ(s.survey_points[1].description, "");
  EXPECT_EQ(s.survey_points[2].id, "STN 4");
}

TEST(DxfScene, IdFromLabel) {
  struct Case {
    const char* label;
    double z;
    const char* id;
  } cases[] = {
      {"P7", 3.5, "P7"},
      {"P7  10.46  20  3.5", 3.5, "P7"},
      {"P7  3.5", 3.5, "P7"},
      {"10.46  20  3.5", 3.5, ""},
      {"3.5", 3.5, ""},
      {"3,50", 3.5, ""},      // a comma as decimal separator
      {"12", 3.5, "12"},      // a numeric ID that is not the elevation
      {"A 1  3.5", 3.5, "A 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(IdFromLabel(c.label, c.z), c.id) << c.label;
  // The window runs in the user's locale, where the decimal separator may be a comma.
  dvtest::CommaLocale german;
  if (!german.ok()) GTEST_SKIP() << "no German locale here, and none could be made";
  for (const auto& c : cases) EXPECT_EQ(IdFromLabel(c.label, c.z), c.id) << c.label << " (comma locale)";
}

// Dimension texts: rounding, trailing zeros, the drawing's separator and DIMPOST, whatever the
// window's locale.
TEST(DxfScene, DimensionTextFormat) {
  DimStyle style = DimStyle::Defaults(true);
  style.decimals = 2;
  style.zero_suppression = 0;
  style.decimal_separator = '.';
  style.post = "<> m";
  auto check = [&](const char* where) {
    EXPECT_EQ(style.Format(12.345, false), "12.35 m") << where;   // 12.345 is 12.3449999... as a double
    EXPECT_EQ(style.Format(-0.001, false), "0.00 m") << where;
    DimStyle trimmed = style;
    trimmed.zero_suppression = 8;
    trimmed.decimal_separator = ',';
    EXPECT_EQ(trimmed.Format(2.5, false), "2,5 m") << where;
    EXPECT_EQ(style.Format(90, true), "90\u00b0 m") << where;
  };
  check("C locale");
  dvtest::CommaLocale german;
  if (!german.ok()) GTEST_SKIP() << "no German locale here, and none could be made";
  check("comma locale");
}

TEST(DxfScene, DamagedDrawingsAreRefusedWithTheReason) {
  Dxf good;
  good.entities = "0|LINE|5|1F|8|0|10|0|20|0|30|0|11|1|21|1|31|0";
  std::string text = good.Text();
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  auto with_line_value = [&](const std::string& value) {
    std::string t = text;
    t.replace(t.find("\n 10\n0\n") + 5, 1, value);
    return t;
  };
  const std::vector<Case> cases = {
      {"empty", "", "empty"},
      {"truncated", text.substr(0, text.find("  0\nLINE")), "truncated"},
      {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22), "binary"},
      {"not a drawing", "hello\nworld\n", "no group code at line 1"},
      {"letters for a number", with_line_value("abc"), "LINE (handle 1F): group 10 is not a number: 'abc'"},
      {"not a number", with_line_value("nan"), "is not a number"},
      {"overflowing number", with_line_value("1e400"), "is not a number"},
      {"far beyond any drawing", with_line_value("1e300"), "out of range"},
      {"section without end", Tags("0|SECTION|2|ENTITIES|0|LINE|8|0|0|EOF"), "no ENDSEC"},
      {"no sections", Tags("0|EOF"), "no sections"},
  };
  for (const auto& c : cases) {
    std::string why = ReadError(c.text);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.name << ": " << why;
    EXPECT_EQ(why.rfind("Invalid DXF file: ", 0), 0u) << c.name << ": " << why;
  }
  EXPECT_EQ(Segments(ReadScene(text)).size(), 1u);
}

TEST(DxfScene, HostileBlockReferencesAreBounded) {
  const std::string self = "0|BLOCK|8|0|2|Loop|70|0|10|0|20|0|30|0|3|Loop|0|LINE|8|0|10|0|20|0|30|0|11|1|21|0|31|0"
                           "|0|INSERT|8|0|2|Loop|10|1|20|0|30|0|0|ENDBLK|8|0";
  Scene s = ReadEntities("0|INSERT|8|0|2|Loop|10|0|20|0|30|0", self);
  EXPECT_EQ(Segments(s).size(), 1u);
  EXPECT_NE(s.note.find("contains itself"), std::string::npos) << s.note;

  // A billion copies of a line: stops at the limit, quickly, and says so.
  Dxf d;
  d.blocks = "0|BLOCK|8|0|2|L|70|0|10|0|20|0|30|0|3|L|0|LINE|8|0|10|0|20|0|30|0|11|1|21|0|31|0|0|ENDBLK|8|0";
  d.entities = "0|INSERT|8|0|2|L|10|0|20|0|30|0|70|32767|71|32767|44|2|45|2|0|INSERT|8|0|2|Missing|10|0|20|0|30|0";
  ReadLimits limits;
  limits.max_primitives = 1000;
  s = Read(d, limits);
  EXPECT_GT(Segments(s).size(), 400u);   // each copy and each line count against the limit
  EXPECT_LE(Segments(s).size(), 1000u);
  EXPECT_NE(s.note.find("more than 1000"), std::string::npos) << s.note;
  EXPECT_NE(s.note.find("\"Missing\" is not defined"), std::string::npos) << s.note;

  // Copies of an empty block count as well: no endless loop over nothing.
  d.blocks = "0|BLOCK|8|0|2|E|70|0|10|0|20|0|30|0|3|E|0|ENDBLK|8|0";
  d.entities = "0|INSERT|8|0|2|E|10|0|20|0|30|0|70|2000000000|71|2000000000";
  s = Read(d, limits);
  EXPECT_NE(s.note.find("more than 1000"), std::string::npos) << s.note;

  // A polygon mesh whose counts overflow when multiplied: its vertices as a polyline.
  s = ReadEntities("0|POLYLINE|8|0|66|1|70|16|71|4294967296|72|4294967296|0|VERTEX|8|0|10|0|20|0|30|0|70|64"
                   "|0|VERTEX|8|0|10|1|20|0|30|0|70|64|0|SEQEND|8|0");
  EXPECT_EQ(Segments(s).size(), 1u);

  // Deep nesting: each block inserts the next one.
  Dxf deep;
  for (int i = 0; i < 40; ++i)
    deep.blocks += "|0|BLOCK|8|0|2|N" + std::to_string(i) + "|70|0|10|0|20|0|30|0|0|INSERT|8|0|2|N" +
                   std::to_string(i + 1) + "|10|1|20|0|30|0|0|ENDBLK|8|0";
  deep.blocks += "|0|BLOCK|8|0|2|N40|70|0|10|0|20|0|30|0|0|POINT|8|0|10|0|20|0|30|0|0|ENDBLK|8|0";
  deep.blocks.erase(0, 1);
  deep.entities = "0|INSERT|8|0|2|N0|10|0|20|0|30|0";
  s = Read(deep);
  EXPECT_EQ(s.point_count, 0u);
  EXPECT_NE(s.note.find("nested deeper than 32"), std::string::npos) << s.note;
}

TEST(DxfScene, FilesThatAreNoDrawings) {
  struct Case {
    const char* path;
    const char* reason;
  } cases[] = {
      {"/nonexistent-dir/x.dxf", "/nonexistent-dir/x.dxf: there is no such file or folder"},
      {"/tmp", "/tmp: is a folder"},
      {"/dev/zero", "/dev/zero: is not a file"},   // would never end
  };
  for (const auto& c : cases) {
    try {
      LoadScene(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const dvp::PlatformError& e) {
      EXPECT_NE(e.description().find(c.reason), std::string::npos) << e.description();
    }
  }
}

TEST(DxfScene, PaperSpaceInvisibleAndUnknownEntitiesAreLeftOut) {
  Scene s = ReadEntities(
      "0|LINE|8|0|67|1|10|0|20|0|30|0|11|1|21|1|31|0"
      "|0|LINE|8|0|60|1|10|0|20|0|30|0|11|1|21|1|31|0"
      "|0|3DSOLID|8|0|1|solid data|0|3DSOLID|8|0|1|solid data"
      "|0|POINT|8|0|10|2|20|3|30|4");
  EXPECT_EQ(Segments(s).size(), 0u);
  EXPECT_EQ(s.point_count, 1u);
  EXPECT_NE(s.note.find("not shown: 2 3DSOLID"), std::string::npos) << s.note;
}

}  // namespace
}  // namespace dvq::drawing
