// SPDX-License-Identifier: GPL-3.0-or-later
// The export's terrain surface against a recording CAD application: the faces (one polyface
// mesh, several past the 16-bit limits, or 3DFACE entities) equal the toolkit's triangles, the
// contours lie on their layers at their levels with upright labels on the major ones, the
// figures and notes are reported, LandXML is written and read back, and the stored face choices
// decide what is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "ExportFixture.h"
#include "dvt/contours.h"
#include "dvt/figures.h"
#include "dvt/labels.h"
#include "export/Terrain.h"
#include "export/TerrainMesh.h"

namespace {

using fake::ExportTest;
using dvp::ui::vbExclamation;
using dvp::ui::vbInformation;
using Corners = std::array<double, 9>;

constexpr double kPi = 3.14159265358979323846;

// Points on a jittered grid over a gentle hill, IDs P1 ..., projected metres.
std::vector<dv::PointRecord> Hill(int cols, int rows, double step = 10) {
  std::vector<dv::PointRecord> pts;
  unsigned seed = 7;
  auto jitter = [&] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65536.0 - 0.5;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double x = (c + 0.4 * jitter()) * step, y = (r + 0.4 * jitter()) * step;
      const double z = 100 + 12 * std::exp(-((x - 40) * (x - 40) + (y - 35) * (y - 35)) / 900) + 0.02 * x;
      std::string id = "P";   // not "P" + to_string: g++ 12 warns wrongly
      id += std::to_string(pts.size() + 1);
      pts.push_back({id, 482000 + x, 5411000 + y, std::round(z * 1000) / 1000, ""});
    }
  return pts;
}

// The toolkit's surface of the records, built as the export builds it.
dvt::Surface Toolkit(const std::vector<dv::PointRecord>& pts, const dvt::SurfaceOptions& o = {}) {
  std::vector<double> x, y, z;
  for (const auto& p : pts) x.push_back(p.X), y.push_back(p.Y), z.push_back(p.Z);
  return dvt::Surface::Build({x, y, z}, o);
}

// A triangle as its corners, in a fixed order, so that faces compare whatever their numbering.
Corners Key(std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c) {
  std::array<std::array<double, 3>, 3> t = {a, b, c};
  std::sort(t.begin(), t.end());
  return {t[0][0], t[0][1], t[0][2], t[1][0], t[1][1], t[1][2], t[2][0], t[2][1], t[2][2]};
}

std::multiset<Corners> Triangles(const dvt::Surface& s) {
  std::multiset<Corners> out;
  const auto& v = s.vertices();
  auto at = [&](int i) { return std::array<double, 3>{v[i].x, v[i].y, v[i].z}; };
  for (const auto& t : s.triangles()) out.insert(Key(at(t[0]), at(t[1]), at(t[2])));
  return out;
}

std::multiset<Corners> MeshFaces(const std::vector<const fake::Recorded*>& meshes) {
  std::multiset<Corners> out;
  for (const auto* m : meshes)
    for (std::size_t f = 0; f < m->faces.size(); f += 4) {
      auto at = [&](std::int16_t k) {
        const std::size_t i = 3 * static_cast<std::size_t>(k - 1);
        return std::array<double, 3>{m->xyz[i], m->xyz[i + 1], m->xyz[i + 2]};
      };
      EXPECT_EQ(m->faces[f + 3], 0);   // a triangle: no fourth corner
      out.insert(Key(at(m->faces[f]), at(m->faces[f + 1]), at(m->faces[f + 2])));
    }
  return out;
}

class TerrainExport : public ExportTest {
 protected:
  void Terrain() {
    dv::Delaunay = "001";
    dv::TerrainSurface = true;
  }
  std::vector<const fake::Recorded*> On(const std::string& kind, const std::string& layer) {
    std::vector<const fake::Recorded*> out;
    for (auto* e : Entities(kind))
      if (e->layer == layer) out.push_back(e);
    return out;
  }
  std::array<int, 3> LayerColour(const std::string& name) {
    for (const auto& [n, rgb] : cad->layers)
      if (n == name) return rgb;
    return {-2, -2, -2};
  }
};

TEST_F(TerrainExport, DrawsTheToolkitsSurfaceContoursOnTheirLayersAndUprightLabels) {
  const auto pts = Hill(9, 8);
  SetPoints(pts);
  Terrain();
  dv::ContourInterval = "1";
  dv::MajorEvery = 5;
  dv::Datum = "104.5";
  dv::PDSize = "0.8";
  dv::TakeSurfaceReport();
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty()) << view->messages[0].text;
  EXPECT_EQ(view->steps.back(), "Finished");
  for (const char* step : {"Calculating terrain surface ...", "Drawing surface faces ...", "Drawing contours ..."})
    EXPECT_NE(std::find(view->steps.begin(), view->steps.end(), step), view->steps.end()) << step;
  EXPECT_FALSE(std::filesystem::exists(install / "input-seen"));   // the 3-D program did not run

  // Fixed colours: grey faces, brown minor and orange major contours.
  EXPECT_EQ(LayerColour("DvSurface1"), (std::array<int, 3>{128, 128, 128}));
  EXPECT_EQ(LayerColour("DvContour1"), (std::array<int, 3>{165, 110, 60}));
  EXPECT_EQ(LayerColour("DvMajor1"), (std::array<int, 3>{235, 100, 20}));
  EXPECT_EQ(cad->activeLayer, "DvMajor1");

  const dvt::Surface s = Toolkit(pts);
  const auto meshes = On("MESH", "DvSurface1");
  ASSERT_EQ(meshes.size(), 1u);
  EXPECT_TRUE(meshes[0]->updated);
  EXPECT_EQ(meshes[0]->xyz.size(), 3 * pts.size());   // every point is a vertex, in table order
  EXPECT_EQ(meshes[0]->xyz[3], pts[1].X);
  EXPECT_EQ(MeshFaces(meshes), Triangles(s));

  // Contours: the toolkit's, each on the layer of its kind at its level.
  const dvt::ContourSet set = dvt::TraceContours(s, {1, 5});
  const auto minor = On("LWPOLY", "DvContour1"), major = On("LWPOLY", "DvMajor1");
  EXPECT_EQ(minor.size() + major.size(), set.contours.size());
  ASSERT_FALSE(major.empty());
  for (const auto* c : minor) EXPECT_NE(std::fmod(c->elevation, 5.0), 0.0) << c->elevation;
  for (const auto* c : major) EXPECT_EQ(std::fmod(c->elevation, 5.0), 0.0) << c->elevation;
  // Each vertex lies on the surface at the contour's level (those on the surface's very edge
  // may round to just outside it).
  int inside = 0, vertices = 0;
  for (const auto* c : minor)
    for (std::size_t k = 0; k < c->xyz.size(); k += 2, ++vertices)
      if (const auto z = s.ElevationAt(c->xyz[k], c->xyz[k + 1])) {
        EXPECT_NEAR(*z, c->elevation, 1e-6);
        ++inside;
      }
  EXPECT_GT(inside, vertices / 2);
  // Labels on the major layer: the level's text, upright, centred on a major contour.
  const auto labels = On("MIDTEXT", "DvMajor1");
  ASSERT_FALSE(labels.empty());
  for (const auto* l : labels) {
    EXPECT_GT(l->rotation, -kPi / 2);
    EXPECT_LE(l->rotation, kPi / 2);
    EXPECT_EQ(l->height, 0.8);
    EXPECT_TRUE(l->text == "105" || l->text == "110") << l->text;
    EXPECT_EQ(std::to_string(static_cast<int>(l->xyz[2])), l->text);   // at the contour's elevation
    EXPECT_NEAR(*s.ElevationAt(l->xyz[0], l->xyz[1]), l->xyz[2], 0.5);
  }
  // The figures, as the toolkit writes them.
  const dv::SurfaceReport report = dv::TakeSurfaceReport();
  EXPECT_EQ(report.figures, (std::vector<std::string>{dvt::FormatFigures(dvt::ComputeFigures(s)),
                                                      dvt::FormatVolumes(104.5, dvt::ComputeVolumes(s, 104.5))}));
  EXPECT_TRUE(report.notes.empty()) << report.notes[0];
  EXPECT_EQ(report.figures[0].rfind("surface: 72 points, ", 0), 0u) << report.figures[0];

  // The next export numbers its layers on.
  view->steps.clear();
  dv::WritePoints();
  EXPECT_EQ(On("MESH", "DvSurface2").size(), 1u);
  EXPECT_FALSE(On("LWPOLY", "DvMajor2").empty());
}

TEST_F(TerrainExport, FacesAs3DFaceEntities) {
  const auto pts = Hill(6, 5);
  SetPoints(pts);
  Terrain();
  dv::TinFaces = "3dface";
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty());
  EXPECT_TRUE(Entities("MESH").empty());
  std::multiset<Corners> faces;
  for (const auto* f : On("3DFACE", "DvSurface1")) {
    const auto& c = f->xyz;
    EXPECT_TRUE(c[6] == c[9] && c[7] == c[10] && c[8] == c[11]);
    faces.insert(Key({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, {c[6], c[7], c[8]}));
  }
  EXPECT_EQ(faces, Triangles(Toolkit(pts)));
  EXPECT_TRUE(Entities("LWPOLY").empty());   // no contour interval: no contours, no contour layers
  EXPECT_EQ(LayerColour("DvContour1")[0], -2);
}

// What the export draws for each stored face choice, in this version and (by its rule that any
// Delaunay but "001" runs the 3-D program, all faces when the first character is "1") in one that
// reads only Delaunay.
TEST_F(TerrainExport, StoredChoicesDecideWhatIsDrawn) {
  struct Case {
    const char* delaunay;
    bool terrain;
    const char* draws;        // here: "engine 1", "engine 0", "terrain", "nothing"
    const char* olderDraws;   // in a version that reads only Delaunay
  } cases[] = {
      {"100", false, "engine 1", "engine 1"}, {"010", false, "engine 0", "engine 0"},
      {"001", false, "nothing", "nothing"},   {"001", true, "terrain", "nothing"},
      {"100", true, "engine 1", "engine 1"},  {"010", true, "engine 0", "engine 0"},
      {"000", true, "engine 0", "engine 0"},  {"0001", true, "engine 0", "engine 0"},
  };
  const auto pts = Hill(4, 4);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.delaunay) + (c.terrain ? " terrain" : ""));
    cad->entities.clear();
    std::filesystem::remove(install / "input-seen");
    SetPoints(pts);
    dv::Delaunay = c.delaunay;
    dv::TerrainSurface = c.terrain;
    FakeEngine("     1     2     3\r\n     2     3     4\r\n");
    dv::WritePoints();
    // The program's input names the face option after the count ("16,1").
    const std::string input = InputSeen();
    const bool ground = std::any_of(cad->entities.begin(), cad->entities.end(),
                                    [](const fake::Recorded& e) { return e.layer.rfind("DvSurface", 0) == 0; });
    const std::string drew = !input.empty() ? "engine " + input.substr(input.find(',') + 1, 1)
                             : ground       ? "terrain"
                                            : "nothing";
    EXPECT_EQ(drew, c.draws);
    const std::string older = std::string(c.delaunay) == "001" ? "nothing"
                              : std::string("engine ") + (c.delaunay[0] == '1' ? "1" : "0");
    EXPECT_EQ(older, c.olderDraws);
  }
}

TEST_F(TerrainExport, DuplicatesAndCrossingBreaklinesAreReportedAndTheSurfaceIsMade) {
  auto pts = Hill(6, 6);
  pts[8].X = pts[2].X, pts[8].Y = pts[2].Y;   // P9 where P3 is (a wall's top and foot)
  // KERB along a row, DITCH across it: they cross.
  std::vector<dv::PointRecord> lines = {{"K1", 482005, 5411024, 101, "KERB"}, {"K2", 482045, 5411026, 103, "KERB"},
                                        {"D1", 482025, 5411004, 99, "DITCH"}, {"D2", 482027, 5411044, 98, "DITCH"}};
  pts.insert(pts.end(), lines.begin(), lines.end());
  SetPoints(pts);
  Terrain();
  dv::BreaklineCodes = "KERB, DITCH";
  dv::TakeSurfaceReport();
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty()) << view->messages[0].text;
  EXPECT_EQ(On("MESH", "DvSurface1").size(), 1u);
  const auto notes = dv::TakeSurfaceReport().notes;
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].rfind("P9 lies at the plan position of P3 (", 0), 0u) << notes[0];
  EXPECT_NE(notes[0].find("): P3 is used"), std::string::npos) << notes[0];
  // The crossing (25.5 along KERB, 25 along DITCH) at the mean of the lines' elevations there.
  EXPECT_EQ(notes[1].rfind("breaklines KERB (K1 to K2) and DITCH (D1 to D2) cross at ", 0), 0u) << notes[1];
  EXPECT_NE(notes[1].find(": the surface takes the crossing at elevation "), std::string::npos) << notes[1];
  EXPECT_NE(notes[1].find(", the mean of KERB 102."), std::string::npos) << notes[1];
  EXPECT_NE(notes[1].find(", DITCH 98."), std::string::npos) << notes[1];
}

TEST_F(TerrainExport, NoSurfaceIsDrawnWhereThereIsNone) {
  struct Case {
    const char* name;
    std::vector<dv::PointRecord> pts;
    std::string maxEdge, interval;
    std::string message;
  } cases[] = {
      {"two points", {{"A", 0, 0, 1, ""}, {"B", 5, 5, 2, ""}}, "", "",
       "Cannot make the terrain surface\r\n(fewer than three points at different plan positions)"},
      {"three at two positions", {{"A", 0, 0, 1, ""}, {"B", 5, 5, 2, ""}, {"C", 0, 0, 3, ""}}, "", "",
       "Cannot make the terrain surface\r\n(fewer than three points at different plan positions)"},
      {"on a line", {{"A", 0, 0, 1, ""}, {"B", 1, 2, 2, ""}, {"C", 2, 4, 3, ""}, {"D", 5, 10, 1, ""}}, "", "",
       "Cannot make the terrain surface\r\n(all points lie on one line in plan)"},
      {"a stored maximum edge that is no number", Hill(3, 3), "abc", "",
       "Cannot make the terrain surface\r\n(the maximum edge 'abc' is not a positive number)"},
      {"a stored interval of zero", Hill(3, 3), "", "0",
       "Cannot make the terrain surface\r\n(the contour interval '0' is not a positive number)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cad->entities.clear();
    cad->layers.resize(1);
    view->messages.clear();
    SetPoints(c.pts);
    Terrain();
    dv::MaxEdge = c.maxEdge;
    dv::ContourInterval = c.interval;
    dv::WritePoints();
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{c.message});
    EXPECT_EQ(view->messages[0].buttons, vbInformation);
    EXPECT_EQ(LayerColour("DvSurface1")[0], -2);
    EXPECT_TRUE(Entities("MESH").empty() && Entities("LWPOLY").empty());
    EXPECT_EQ(Entities("POINT").size(), c.pts.size());   // the points are drawn all the same
    EXPECT_EQ(view->steps.back(), "Finished");
  }
}

TEST_F(TerrainExport, AnIntervalTooFineForTheReliefDrawsTheSurfaceWithoutContours) {
  SetPoints(Hill(5, 5));
  Terrain();
  dv::ContourInterval = "0.00001";
  dv::WritePoints();
  ASSERT_EQ(view->messages.size(), 1u);
  EXPECT_EQ(view->messages[0].text.rfind("Too many contour levels\r\n(interval 0.00001 from 100.", 0), 0u)
      << view->messages[0].text;
  EXPECT_NE(view->messages[0].text.find("gives more than 100000 levels; no contours were drawn)"), std::string::npos);
  EXPECT_EQ(On("MESH", "DvSurface1").size(), 1u);
  EXPECT_TRUE(Entities("LWPOLY").empty());
}

TEST(TerrainMeshes, PiecesKeepWithinTheirLimitsAndHoldEveryTriangle) {
  const dvt::Surface s = Toolkit(Hill(20, 20, 3));
  const std::size_t triangles = s.triangles().size();
  ASSERT_GT(triangles, 700u);
  struct Case {
    int vertices, faces;
  } cases[] = {{50, 1000}, {1000, 60}, {32767, 32767}};
  for (const auto& c : cases) {
    const auto pieces = dv::SplitIntoMeshes(s.vertices(), s.triangles(), c.vertices, c.faces);
    EXPECT_EQ(pieces.size() > 1, c.vertices < 400 || c.faces < static_cast<int>(triangles)) << c.vertices;
    std::vector<fake::Recorded> meshes;
    for (const auto& p : pieces) {
      EXPECT_LE(p.vertices.size(), 3u * c.vertices);
      EXPECT_LE(p.faces.size(), 4u * c.faces);
      meshes.push_back({"MESH", "", p.vertices, "", 0, p.faces, false});
    }
    std::vector<const fake::Recorded*> refs;
    for (const auto& m : meshes) refs.push_back(&m);
    EXPECT_EQ(MeshFaces(refs), Triangles(s));
  }
}

// 20000 points give about 40000 triangles: more faces than a mesh's 16-bit count holds.
TEST_F(TerrainExport, ALargeSurfaceIsDrawnAsSeveralMeshes) {
  const auto pts = Hill(160, 125, 2);
  SetPoints(pts);
  Terrain();
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty());
  const auto meshes = On("MESH", "DvSurface1");
  ASSERT_EQ(meshes.size(), 2u);
  for (const auto* m : meshes) {
    EXPECT_LE(m->faces.size() / 4, 32767u);
    EXPECT_LE(m->xyz.size() / 3, 32767u);
    EXPECT_TRUE(m->updated);
  }
  EXPECT_EQ(MeshFaces(meshes), Triangles(Toolkit(pts)));
}

TEST_F(TerrainExport, LandXmlIsWrittenWithTheExportAndReadsBackToTheSameTriangles) {
  const auto pts = Hill(7, 6);
  SetPoints(pts);
  Terrain();
  dv::LandXmlFile = (root / "site.xml").string();
  dv::TakeSurfaceReport();
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty()) << view->messages[0].text;
  EXPECT_EQ(dv::TakeSurfaceReport().notes, std::vector<std::string>{"LandXML 1.2 written: " + dv::LandXmlFile});

  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file((root / "site.xml").c_str()));
  const auto land = doc.child("LandXML");
  EXPECT_STREQ(land.attribute("version").value(), "1.2");
  int cg = 0;
  for (auto p : land.child("CgPoints").children("CgPoint")) {
    EXPECT_EQ(p.attribute("name").value(), pts[static_cast<std::size_t>(cg)].ID);
    ++cg;
  }
  EXPECT_EQ(cg, static_cast<int>(pts.size()));
  const auto def = land.child("Surfaces").child("Surface").child("Definition");
  EXPECT_STREQ(def.attribute("surfType").value(), "TIN");
  std::map<std::string, std::array<double, 3>> at;
  for (auto p : def.child("Pnts").children("P")) {
    double n = 0, e = 0, z = 0;
    std::sscanf(p.child_value(), "%lf %lf %lf", &n, &e, &z);   // northing first
    at[p.attribute("id").value()] = {e, n, z};
  }
  std::multiset<Corners> faces;
  for (auto f : def.child("Faces").children("F")) {
    char a[16], b[16], c[16];
    ASSERT_EQ(std::sscanf(f.child_value(), "%15s %15s %15s", a, b, c), 3);
    faces.insert(Key(at[a], at[b], at[c]));
  }
  EXPECT_EQ(faces, Triangles(Toolkit(pts)));

  // A file that cannot be saved is reported; the drawing is finished all the same.
  view->messages.clear();
  dv::LandXmlFile = root.string();   // a folder
  dv::WritePoints();
  ASSERT_EQ(view->messages.size(), 1u);
  EXPECT_EQ(view->messages[0].text.rfind("Cannot save the LandXML file '" + root.string() + "'", 0), 0u)
      << view->messages[0].text;
  EXPECT_EQ(view->messages[0].buttons, vbExclamation);
  EXPECT_EQ(view->steps.back(), "Finished");
}

}  // namespace
