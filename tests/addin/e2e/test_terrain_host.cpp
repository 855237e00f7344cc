// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori export --tin terrain end to end: the drawing read back with ezdxf and checked
// against scipy's Delaunay triangulation of the same points (tests/addin/e2e/terrain_check.py),
// in ASCII and binary drawings, as polyface meshes and 3DFACE entities; the figures, volumes and
// notes printed; LandXML read back; and what the command refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "export_host_fixture.h"

namespace {

using namespace e2e;

// A hill on a jittered grid: points in general position, so the plan Delaunay triangulation is
// the one surface there is.
std::vector<Pt> Hill(int cols, int rows) {
  std::vector<Pt> pts;
  unsigned seed = 99;
  auto jitter = [&] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xFFFF) / 65536.0 - 0.5;
  };
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const double x = (c + 0.6 * jitter()) * 5, y = (r + 0.6 * jitter()) * 5;
      const double z = 100 + 9 * std::exp(-((x - 35) * (x - 35) + (y - 25) * (y - 25)) / 500) + 0.03 * y;
      std::string id = "P";
      id += std::to_string(pts.size() + 1);
      pts.push_back({id, std::round((481000 + x) * 1000) / 1000, std::round((5411000 + y) * 1000) / 1000,
                     std::round(z * 1000) / 1000, ""});
    }
  return pts;
}

// The line of `text` that starts with `prefix` ("" when none does).
std::string LineStarting(const std::string& text, const std::string& prefix) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l.rfind(prefix, 0) == 0) return l;
  return "";
}

class TerrainHost : public ExportHostFixture {
 protected:
  // terrain_check.py's facts about the drawing `dxf` (in the scratch root) and the points it was
  // made from, with `args` (POINTS.csv and the options).
  std::string CheckTerrain(const std::string& dxf, const std::string& args) {
    return Shell("cd '" + root.string() + "' && /usr/bin/python3 '" +
                 (src / "tests/addin/e2e/terrain_check.py").string() + "' " + dxf + " " + args)
        .out;
  }
  static std::string Quoted(const std::string& s) { return "'" + s + "'"; }
};

TEST_F(TerrainHost, SurfaceContoursFiguresAndLandXmlMatchIndependentResults) {
  Csv("pts.csv", Hill(16, 12));
  const auto r = Host("export pts.csv --range B:D --tin terrain --contours 1:5 --datum 101.5 --landxml site.xml "
                      "--size 0.5 --labels none");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string figures = LineStarting(r.out, "surface: ");
  const std::string volumes = LineStarting(r.out, "volume against datum 101.5: above ");
  EXPECT_EQ(figures.rfind("surface: 192 points, ", 0), 0u) << r.out;
  EXPECT_FALSE(volumes.empty()) << r.out;
  EXPECT_TRUE(Has(r.out, "[surface] LandXML 1.2 written: " + (root / "site.xml").string() + "\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "DvSurface1, DvContour1, DvMajor1")) << r.out;

  const std::string c =
      CheckTerrain("pts.dxf", "pts.csv --interval 1 --major 5 --figures " + Quoted(figures) + " --volumes " +
                                  Quoted(volumes) + " --datum 101.5 --landxml site.xml");
  for (const char* fact : {"form ascii", "audit 0", "meshes 1 3dfaces 0", "faces-match yes", "contours-ok yes",
                           "upright yes centred yes on-majors yes", "figures-match yes", "volumes-match yes",
                           "faces-match yes order-ok yes"})
    EXPECT_TRUE(Has(c, fact)) << fact << "\n" << c;
  EXPECT_FALSE(Has(c, "major 0")) << c;
  EXPECT_FALSE(Has(c, "labels 0 ")) << c;

  // The options are saved as settings, as the windows save them.
  const auto s = Host("settings");
  for (const char* line : {"Delaunay = \"001\"", "TerrainSurface = True", "ContourInterval = \"1\"", "MajorEvery = 5",
                           "Datum = \"101.5\"", "TinFaces = \"polyface\""})
    EXPECT_TRUE(Has(s.out, line)) << line << "\n" << s.out;
}

TEST_F(TerrainHost, ABinaryR12DrawingTakes3DFacesAndTwoDimensionalContoursInBinary) {
  Csv("pts.csv", Hill(10, 9));
  const auto made = dvtest::RunCommand("cd '" + root.string() +
                                       "' && /usr/bin/python3 -c \"import ezdxf; ezdxf.new('R12').saveas('old.dxf', "
                                       "fmt='bin')\" 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  const auto r = Host("export pts.csv --range B:D --drawing old.dxf --tin terrain --faces 3dface --contours 0.5:4");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string c = CheckTerrain("old.dxf", "pts.csv --interval 0.5 --major 4");
  for (const char* fact : {"form binary", "audit 0", "meshes 0", "faces-match yes", "contours-ok yes", "on-majors yes"})
    EXPECT_TRUE(Has(c, fact)) << fact << "\n" << c;
  EXPECT_FALSE(Has(c, "3dfaces 0")) << c;
}

TEST_F(TerrainHost, DuplicatesAndCrossingBreaklinesArePrintedWithTheirIDs) {
  auto pts = Hill(8, 8);
  pts[9].x = pts[2].x, pts[9].y = pts[2].y;   // P10 stands where P3 stands
  pts.push_back({"K1", 481005, 5411017, 101, "KERB"});
  pts.push_back({"K2", 481030, 5411019, 103, "KERB"});
  pts.push_back({"D1", 481017, 5411005, 99, "DITCH"});
  pts.push_back({"D2", 481019, 5411030, 98, "DITCH"});
  Csv("pts.csv", pts);
  const auto r = Host("export pts.csv --range B:D --tin terrain --breaklines KERB,DITCH --max-edge 12");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "[surface] P10 lies at the plan position of P3 (")) << r.out;
  EXPECT_TRUE(Has(r.out, "[surface] breaklines KERB (K1 to K2) and DITCH (D1 to D2) cross at ")) << r.out;
  EXPECT_TRUE(Has(r.out, ": the surface takes the crossing at elevation ")) << r.out;
  // 68 rows, one at the plan position of another, and the crossing.
  EXPECT_TRUE(Has(r.out, "surface: 68 points, ")) << r.out;
}

TEST_F(TerrainHost, RefusalsSayWhyAndDrawNothingWrong) {
  Csv("pts.csv", Hill(5, 5));
  auto r = Host("export pts.csv --range B:D --contours 1");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Has(r.out, "set the terrain surface (add --tin terrain)")) << r.out;
  r = Host("export pts.csv --range B:D --tin terrain --contours 0:5");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_TRUE(Has(r.out, "--contours takes INTERVAL[:MAJOR_EVERY]")) << r.out;
  r = Host("export pts.csv --range B:D --tin terrain --faces mesh");
  EXPECT_EQ(r.status, 2) << r.out;

  // A LandXML file that cannot be saved is refused before anything is drawn.
  r = Host("export pts.csv --range B:D --tin terrain --landxml missing/site.xml");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Cannot save the LandXML file '" + (root / "missing/site.xml").string() + "'")) << r.out;
  EXPECT_TRUE(Has(r.out, "; nothing was drawn")) << r.out;
  EXPECT_FALSE(fs::exists(root / "pts.dxf"));

  // Points on one line: the points are drawn, no surface, and the reason is the exit's.
  Csv("line.csv", {{"A", 1, 2, 3, ""}, {"B", 2, 4, 4, ""}, {"C", 3, 6, 5, ""}});
  r = Host("export line.csv --range B:D --tin terrain --contours 1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Dorvane | information | Cannot make the terrain surface (all points lie on one line in plan)"))
      << r.out;
  EXPECT_FALSE(Has(r.out, "DvSurface")) << r.out;
  EXPECT_FALSE(Has(r.out, "surface: ")) << r.out;
}

}  // namespace
