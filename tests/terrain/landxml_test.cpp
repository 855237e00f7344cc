// SPDX-License-Identifier: GPL-3.0-or-later
// The LandXML document: the schema's rules that can be checked without the schema file
// (element order, required attributes, coordinate order, unique names and ids, references),
// and read back to the same points, triangles and breakline sides.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

#include <pugixml.hpp>

#include "dvt/landxml.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

// Only element children are kept, so the comment loaded with parse_comments and any text nodes do
// not disturb the checks on element order.
std::vector<std::string> ChildNames(pugi::xml_node n) {
  std::vector<std::string> names;
  for (pugi::xml_node c : n.children())
    if (c.type() == pugi::node_element) names.push_back(c.name());
  return names;
}

// Reads whitespace-separated numbers until the first one that fails to parse; empty text gives an
// empty vector.
std::vector<double> Numbers(const char* text) {
  std::istringstream in(text);
  std::vector<double> v;
  for (double d; in >> d;) v.push_back(d);
  return v;
}

// Whether `text` has the shape of `pattern`, where '9' stands for any digit.
bool Shaped(const std::string& text, const std::string& pattern) {
  // Texts of a different length never match; this lets the generated date and time be checked for
  // shape when their values are not known in advance.
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  return true;
}

// Parallel vectors indexed by point number: ids and descriptions hold one entry per point.
struct Survey {
  Points points;
  std::vector<std::string> ids, descriptions;
  std::vector<Breakline> breaklines;
};

Survey SmallSurvey() {
  Survey s;
  s.points = test::RandomTerrain(200, 81, 500, 482150, 5411320);
  for (int i = 0; i < s.points.size(); ++i) {
    // Names run from P1, one above the point index, and are all distinct, so nothing needs
    // renaming in the plain survey.
    s.ids.push_back("P" + std::to_string(i + 1));
    // Points 0, 7, 14 and so on are described as tree; the others get an empty description, which
    // must produce no desc attribute at all.
    s.descriptions.push_back(i % 7 == 0 ? "tree" : "");
  }
  // Two breaklines share the code KERB, so their written names must be told apart by a number,
  // KERB 1 and KERB 2.
  s.breaklines = {{"KERB", {3, 4, 5, 6}}, {"KERB", {20, 21}}, {"DITCH", {40, 41, 42}}};
  return s;
}

TEST(LandXml, FollowsTheSchemasStructureAndReadsBackToTheSameSurface) {
  const Survey v = SmallSurvey();
  SurfaceOptions o;
  o.breaklines = v.breaklines;
  const Surface s = Surface::Build(v.points.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  LandXmlOptions lo;
  // A fixed date and time let the root attributes be compared exactly; when they are left unset
  // they can only be checked for shape.
  lo.date = "2024-06-11";
  lo.time = "14:03:09";
  const LandXmlDocument doc = WriteLandXml(s, v.ids, v.descriptions, v.breaklines, lo);
  EXPECT_TRUE(doc.renamed.empty());
  EXPECT_TRUE(doc.altered_texts.empty());

  pugi::xml_document xml;
  const pugi::xml_parse_result parsed = xml.load_string(doc.text.c_str(), pugi::parse_default | pugi::parse_comments);
  ASSERT_TRUE(parsed) << parsed.description();
  // rfind with start position 0 returns 0 only when the text begins with the declaration.
  EXPECT_EQ(doc.text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(doc.text.find("<!-- written by Dorvane Rori "), std::string::npos);

  const pugi::xml_node root = xml.child("LandXML");
  ASSERT_TRUE(root);
  EXPECT_STREQ(root.attribute("xmlns").value(), "http://www.landxml.org/schema/LandXML-1.2");
  EXPECT_STREQ(root.attribute("version").value(), "1.2");
  EXPECT_STREQ(root.attribute("date").value(), "2024-06-11");
  EXPECT_STREQ(root.attribute("time").value(), "14:03:09");
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Units", "Application", "CgPoints", "Surfaces"}));
  const pugi::xml_node metric = root.child("Units").child("Metric");
  for (const char* required : {"areaUnit", "linearUnit", "volumeUnit", "temperatureUnit", "pressureUnit"})
    EXPECT_TRUE(metric.attribute(required)) << required;
  EXPECT_STREQ(metric.attribute("linearUnit").value(), "meter");
  EXPECT_STREQ(root.child("Application").attribute("name").value(), "Dorvane Rori");
  EXPECT_TRUE(root.child("Application").attribute("version"));

  // Points: one CgPoint per survey point, "northing easting elevation", names unique.
  std::vector<pugi::xml_node> cg;
  for (pugi::xml_node p : root.child("CgPoints").children("CgPoint")) cg.push_back(p);
  ASSERT_EQ(static_cast<int>(cg.size()), v.points.size());
  for (int i = 0; i < v.points.size(); ++i) {
    EXPECT_EQ(cg[i].attribute("name").value(), v.ids[i]);
    EXPECT_EQ(std::string(cg[i].attribute("desc").value()), v.descriptions[i]);
    EXPECT_EQ(static_cast<bool>(cg[i].attribute("desc")), !v.descriptions[i].empty());
    // Coordinates are written northing, easting, elevation, that is y, x, z, and are compared
    // exactly, so the written numbers must read back to the same doubles.
    EXPECT_EQ(Numbers(cg[i].text().get()), (std::vector<double>{v.points.y[i], v.points.x[i], v.points.z[i]}));
  }

  // The surface: SourceData before Definition, Pnts before Faces, ids unique and positive,
  // faces naming existing points and giving back the same triangles.
  const pugi::xml_node surface = root.child("Surfaces").child("Surface");
  EXPECT_STREQ(surface.attribute("name").value(), "Ground");
  EXPECT_EQ(ChildNames(surface), (std::vector<std::string>{"SourceData", "Definition"}));
  const pugi::xml_node def = surface.child("Definition");
  EXPECT_STREQ(def.attribute("surfType").value(), "TIN");
  EXPECT_EQ(ChildNames(def), (std::vector<std::string>{"Pnts", "Faces"}));
  std::map<long, std::vector<double>> pnts;
  for (pugi::xml_node pt : def.child("Pnts").children("P")) {
    const long id = pt.attribute("id").as_llong();
    EXPECT_GT(id, 0);
    // emplace returns false as its second value when the id is already present, which flags a
    // duplicate P id.
    EXPECT_TRUE(pnts.emplace(id, Numbers(pt.text().get())).second) << "id " << id << " twice";
  }
  // Triangles are compared as sets of their corners' coordinates, each sorted, so face order,
  // winding and the starting corner do not matter.
  std::set<std::array<std::array<double, 3>, 3>> read_back, expected;
  std::set<std::pair<int, int>> segments, marked;  // breakline segments, and sides marked "b"
  for (const Breakline& b : v.breaklines)
    for (std::size_t k = 0; k + 1 < b.points.size(); ++k)
      segments.insert(std::minmax(b.points[k], b.points[k + 1]));
  for (pugi::xml_node f : def.child("Faces").children("F")) {
    const std::vector<double> ids = Numbers(f.text().get());
    ASSERT_EQ(ids.size(), 3u);
    // The b attribute is a bit mask over the face's sides: bit k marks the side from corner k to
    // corner k + 1, so b = 5 marks the sides ids[0]-ids[1] and ids[2]-ids[0].
    const int b = f.attribute("b").as_int();
    for (int side = 0; side < 3; ++side)
      if (b & (1 << side)) {
        // Point ids are one above the point index, so subtracting 1 gives the survey point numbers
        // the breaklines use.
        const int p = static_cast<int>(ids[side]) - 1, q = static_cast<int>(ids[(side + 1) % 3]) - 1;
        const std::pair<int, int> key = std::minmax(p, q);
        EXPECT_TRUE(segments.count(key)) << key.first << " " << key.second;
        marked.insert(key);
      }
    std::array<std::array<double, 3>, 3> tri;
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(pnts.count(static_cast<long>(ids[k])));
      const auto& n = pnts[static_cast<long>(ids[k])];
      // The P text holds y, x, z, so the first two are swapped back to match the surface's vertex
      // order.
      tri[k] = {n[1], n[0], n[2]};  // back to x, y, z
    }
    std::sort(tri.begin(), tri.end());
    read_back.insert(tri);
  }
  for (const Triangle& t : s.triangles()) {
    std::array<std::array<double, 3>, 3> tri;
    for (int k = 0; k < 3; ++k) tri[k] = {s.vertices()[t[k]].x, s.vertices()[t[k]].y, s.vertices()[t[k]].z};
    std::sort(tri.begin(), tri.end());
    expected.insert(tri);
  }
  EXPECT_EQ(read_back, expected);
  // A set keeps one copy of equal triangles, so together with the equality above this ties the
  // number of distinct faces to the surface's triangle count.
  EXPECT_EQ(read_back.size(), s.triangles().size());
  // Every breakline segment must be marked on at least one face, and every marked side must be a
  // breakline segment.
  EXPECT_EQ(marked, segments);

  // Breaklines as source data, named by their code and number, with their own points.
  std::vector<std::string> names;
  for (pugi::xml_node b : surface.child("SourceData").child("Breaklines").children("Breakline")) {
    names.push_back(b.attribute("name").value());
    // At least six numbers means at least two 3D points, as in the shortest breakline.
    EXPECT_GE(Numbers(b.child("PntList3D").text().get()).size(), 6u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"KERB 1", "KERB 2", "DITCH 1"}));
  const auto first = Numbers(surface.child("SourceData").child("Breaklines").child("Breakline").child("PntList3D").text().get());
  // The first breakline starts at point 3, written northing first.
  EXPECT_EQ(first[0], v.points.y[3]);
  EXPECT_EQ(first[1], v.points.x[3]);
}

TEST(LandXml, KeepsEveryPointWithUniqueNamesAndTextXmlCanHold) {
  Survey v = SmallSurvey();
  // The repeated names are renamed in order of appearance, P1 (2) then P1 (3), and each point is
  // still written.
  v.ids[5] = "P1";          // a second P1
  v.ids[9] = "P1";          // a third
  v.ids[11] = "";           // no ID
  // The control character and the byte that is not valid UTF-8 are reported as altered texts;
  // valid UTF-8 with markup characters is escaped and reads back unchanged.
  v.descriptions[12] = "kerb\x01stone";   // a control character
  v.descriptions[13] = "caf\xE9";         // Latin-1, not UTF-8
  v.descriptions[14] = "Stra\xC3\x9F" "e & <Weg>";  // UTF-8 and markup
  const Surface s = Surface::Build(v.points.arrays());
  const LandXmlDocument doc = WriteLandXml(s, v.ids, v.descriptions, {});
  ASSERT_EQ(doc.renamed.size(), 2u);
  EXPECT_EQ(doc.renamed[0].point, 5);
  EXPECT_EQ(doc.renamed[0].name, "P1 (2)");
  EXPECT_EQ(doc.renamed[1].name, "P1 (3)");
  EXPECT_EQ(doc.altered_texts, (std::vector<int>{12, 13}));
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.text.c_str()));
  std::vector<pugi::xml_node> cg;
  for (pugi::xml_node p : xml.child("LandXML").child("CgPoints").children("CgPoint")) cg.push_back(p);
  ASSERT_EQ(static_cast<int>(cg.size()), v.points.size());
  // A point with an empty id keeps its CgPoint but gets no name attribute.
  EXPECT_FALSE(cg[11].attribute("name"));
  // The control character comes out as the UTF-8 replacement character, keeping the text around
  // it.
  EXPECT_STREQ(cg[12].attribute("desc").value(), "kerb\xEF\xBF\xBDstone");
  EXPECT_STREQ(cg[14].attribute("desc").value(), "Stra\xC3\x9F" "e & <Weg>");
  std::set<std::string> names;
  // Every name that was written is unique across the whole document, including the renamed ones.
  for (const auto& p : cg) {
    if (p.attribute("name")) {
      EXPECT_TRUE(names.insert(p.attribute("name").value()).second);
    }
  }
}

TEST(LandXml, WithoutASurfaceHoldsThePointsOnly) {
  Points line;
  for (int i = 0; i < 5; ++i) line.Add(i, 2 * i, 10 + i);
  const Surface s = Surface::Build(line.arrays());
  // Points all on one line give no surface, yet the writer still lists every point under CgPoints.
  ASSERT_EQ(s.problem(), SurfaceProblem::kAllOnOneLine);
  // Empty ids and descriptions are accepted here for five points.
  const LandXmlDocument doc = WriteLandXml(s, {}, {}, {});
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.text.c_str()));
  EXPECT_EQ(ChildNames(xml.child("LandXML")), (std::vector<std::string>{"Units", "Application", "CgPoints"}));
  EXPECT_EQ(std::distance(xml.child("LandXML").child("CgPoints").children("CgPoint").begin(),
                          xml.child("LandXML").child("CgPoints").children("CgPoint").end()),
            5);
}

TEST(LandXml, DeclaresImperialUnitsAndAStampOfItsOwn) {
  const Survey v = SmallSurvey();
  const Surface s = Surface::Build(v.points.arrays());
  LandXmlOptions o;
  o.unit = LengthUnit::kUsSurveyFoot;
  o.surface_name = "EG";
  const LandXmlDocument doc = WriteLandXml(s, v.ids, v.descriptions, {}, o);
  pugi::xml_document xml;
  ASSERT_TRUE(xml.load_string(doc.text.c_str()));
  const pugi::xml_node root = xml.child("LandXML");
  const pugi::xml_node imperial = root.child("Units").child("Imperial");
  // The survey-foot unit switches the units element from Metric to Imperial, with the same
  // required attributes.
  EXPECT_STREQ(imperial.attribute("linearUnit").value(), "USSurveyFoot");
  for (const char* required : {"areaUnit", "linearUnit", "volumeUnit", "temperatureUnit", "pressureUnit"})
    EXPECT_TRUE(imperial.attribute(required)) << required;
  EXPECT_TRUE(Shaped(root.attribute("date").value(), "9999-99-99")) << root.attribute("date").value();
  EXPECT_TRUE(Shaped(root.attribute("time").value(), "99:99:99")) << root.attribute("time").value();
  EXPECT_STREQ(root.child("Surfaces").child("Surface").attribute("name").value(), "EG");
  // Without breaklines the surface has no SourceData element.
  EXPECT_FALSE(root.child("Surfaces").child("Surface").child("SourceData"));
  // A non-empty id list whose size differs from the number of points throws instead of writing.
  EXPECT_THROW(WriteLandXml(s, std::vector<std::string>{"one"}, {}, {}), std::invalid_argument);
}

}  // namespace
}  // namespace dvt
