// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori export and uninstall end to end: install, then exports from workbooks and text
// files to DXF through the add-in's windows, checked with an independent reader (ezdxf) and
// against the triangulation program's own result.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "export_host_fixture.h"

namespace {

using namespace e2e;

class ExportHost : public ExportHostFixture {};


TEST_F(ExportHost, TypicalRequestWithAllFacesMatchesTheProgram) {
  auto pts = Terrain(250);
  std::string csv = Csv("survey.csv", pts);
  Result r = Host("export survey.csv --range B:D --tin all --labels ids,coords,desc --decimals 2 --layers "
                  "--color FFFF00 --style 7 --size 0.5 --displacement 0.25");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Drawing written: " + (root / "survey.dxf").string())) << r.out;
  EXPECT_TRUE(Has(r.out, "250 POINT")) << r.out;
  std::string c = Check(root / "survey.dxf", "--engine '" + EngineResult(pts, 1).string() + "' --texts 2");
  EXPECT_TRUE(Has(c, "audit 0 0")) << c;
  EXPECT_TRUE(Has(c, "entities POINT Dorvane1 250")) << c;
  EXPECT_TRUE(Has(c, "entities TEXT DvText1 286")) << c;   // 250 labels and 36 descriptions
  EXPECT_TRUE(Has(c, "mesh DvText1 250 ")) << c;
  EXPECT_TRUE(Has(c, "mesh-faces-match yes")) << c;
  EXPECT_TRUE(Has(c, "layer Dorvane1 FFFF00")) << c;
  EXPECT_TRUE(Has(c, "layer DvText1 FFFF00")) << c;
  EXPECT_TRUE(Has(c, "header PDMODE 34")) << c;
  EXPECT_TRUE(Has(c, "header PDSIZE 0.5")) << c;
  char first[128];
  std::snprintf(first, sizeof first, "text %.6g %.6g P0001  %.15g  %.15g  %.15g", pts[0].x + 0.25, pts[0].y + 0.25,
                std::round(pts[0].x * 100) / 100, std::round(pts[0].y * 100) / 100, std::round(pts[0].z * 100) / 100);
  EXPECT_TRUE(Has(c, first)) << first << "\n" << c;
  EXPECT_TRUE(InstallClean());
  // The options were saved as settings: a second export into the same drawing uses them and
  // numbers its layers on.
  r = Host("export survey.csv --range B:D");
  ASSERT_EQ(r.status, 0) << r.out;
  c = Check(root / "survey.dxf");
  EXPECT_TRUE(Has(c, "entities POINT Dorvane2 250")) << c;
  EXPECT_TRUE(Has(c, "mesh DvText2 250 ")) << c;
}

TEST_F(ExportHost, BoundaryFacesAndScale) {
  auto pts = Terrain(120);
  Csv("s.csv", pts);
  Result r = Host("export s.csv --tin boundary --scale 0.5 --labels none --no-layers");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string c = Check(root / "s.dxf", "--engine '" + EngineResult(pts, 0, 0.5).string() + "' --points 1");
  EXPECT_TRUE(Has(c, "mesh-faces-match yes")) << c;
  EXPECT_TRUE(Has(c, "entities POINT 0 120")) << c;
  char first[128];
  std::snprintf(first, sizeof first, "point %.10g %.10g %.10g", pts[0].x * 0.5, pts[0].y * 0.5, pts[0].z * 0.5);
  EXPECT_TRUE(Has(c, first)) << first << "\n" << c;
}

TEST_F(ExportHost, ValuesWithALeadingPointAreTakenAsWritten) {
  // ".5" typed over a box's selected text used to lose its point (the key filter saw the point
  // of the text it replaced), so these came out as 5, 25 and 75.
  auto pts = Terrain(12);
  Csv("s.csv", pts);
  Result r = Host("export s.csv --tin none --scale .5 --size .25 --displacement .75 --labels ids");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string c = Check(root / "s.dxf", "--points 1 --texts 1");
  EXPECT_TRUE(Has(c, "header PDSIZE 0.25")) << c;
  char point[128], text[128];
  std::snprintf(point, sizeof point, "point %.10g %.10g %.10g", pts[0].x * 0.5, pts[0].y * 0.5, pts[0].z * 0.5);
  std::snprintf(text, sizeof text, "text %.6g %.6g %s", pts[0].x * 0.5 + 0.75, pts[0].y * 0.5 + 0.75, pts[0].id.c_str());
  EXPECT_TRUE(Has(c, point)) << point << "\n" << c;
  EXPECT_TRUE(Has(c, text)) << text << "\n" << c;
}

TEST_F(ExportHost, TenThousandPointsDrawnAndOneMoreRefused) {
  if (std::getenv("DV_SANITIZED")) GTEST_SKIP() << "10000 points with all faces are too slow sanitized";
  auto pts = Terrain(10001);
  Csv("big.csv", pts);
  Result r = Host("export big.csv --tin all --labels none");
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Has(r.out, "[message] Dorvane | information | Too many points for triangulation")) << r.out;
  EXPECT_FALSE(Has(r.out, "Waiting for AutoCAD server")) << r.out;
  EXPECT_FALSE(fs::exists(root / "big.dxf"));
  pts.pop_back();
  Csv("big.csv", pts);
  r = Host("export big.csv --tin all --labels none");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string c = Check(root / "big.dxf", "--engine '" + EngineResult(pts, 1).string() + "'");
  EXPECT_TRUE(Has(c, "audit 0 0")) << c;
  EXPECT_TRUE(Has(c, "mesh Dorvane1 10000 ")) << c;   // well over 32767 faces, all read back
  EXPECT_TRUE(Has(c, "mesh-faces-match yes")) << c;
}

TEST_F(ExportHost, EngineMessagesAndAProgramThatDies) {
  std::vector<Pt> plane, dup;
  for (int i = 0; i < 12; ++i) plane.push_back({"", 10.0 * (i % 4), 10.0 * (i / 4), 5, ""});
  dup = {{"a", 0, 0, 0, ""}, {"b", 10, 0, 0, ""}, {"c", 0, 10, 0, ""}, {"d", 0, 0, 10, ""}, {"e", 10, 0, 0, ""}};
  struct Case { std::vector<Pt> pts; const char* line; } cases[] = {
      {plane, "Cannot calculate triangulation (all points are on a plane)"},
      {dup, "Cannot calculate triangulation (duplicate points detected)"}};
  for (const auto& k : cases) {
    Csv("p.csv", k.pts);
    fs::remove(root / "p.dxf");
    Result r = Host("export p.csv --range B:D --tin all");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, std::string("dorvane-rori export: Dorvane | information | ") + k.line)) << r.out;
    EXPECT_TRUE(Has(r.out, "Drawing written")) << r.out;   // the points are drawn
    EXPECT_TRUE(InstallClean());
  }
  // A program that ends without its marker.
  InstallEngine("#!/bin/sh\necho ' 1 2 3' > resdvn\nexit 3\n");
  Csv("t.csv", Terrain(30));
  Result r = Host("export t.csv --tin all");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Dorvane | exclamation | Cannot calculate triangulation (the triangulation program ended "
                         "without its result)"))
      << r.out;
  EXPECT_TRUE(InstallClean());
}

TEST_F(ExportHost, ExistingLayersAreNumberedOnAndTextFilesAreImported) {
  std::string mk = "import ezdxf\ndoc = ezdxf.new('R2004')\n"
                   "for n in ['Dorvane1','Dorvane7','OldDorvane5','Dorvane7b','DORVANE9','DvText2','dvtext4']: doc.layers.add(n)\n"
                   "doc.saveas('" + (root / "old.dxf").string() + "')\n";
  std::ofstream(root / "mk.py") << mk;
  ASSERT_EQ(Shell("/usr/bin/python3 '" + (root / "mk.py").string() + "'").status, 0);
  std::ofstream(root / "pts.txt") << "ID X Y Z Desc\n0001 10.4 19.6 3.5 manhole\n0002 20 20 4\n0003 30 10 5 tree\n";
  Result r = Host("export pts.txt --drawing old.dxf --tin none --labels ids,coords,desc --decimals 0 --layers "
                  "--color FF0000");
  ASSERT_EQ(r.status, 0) << r.out;
  std::string c = Check(root / "old.dxf", "--texts 10");
  EXPECT_TRUE(Has(c, "audit 0 0")) << c;
  // Layer names are matched without regard to case: DORVANE9 and dvtext4 are taken, so the new
  // layers come after them and the user's layers keep their colour.
  EXPECT_TRUE(Has(c, "entities POINT Dorvane10 3")) << c;
  EXPECT_TRUE(Has(c, "layer Dorvane10 FF0000")) << c;
  EXPECT_TRUE(Has(c, "layer DvText5 FF0000")) << c;
  EXPECT_TRUE(Has(c, "layer DORVANE9 -")) << c;
  EXPECT_TRUE(Has(c, "layer dvtext4 -")) << c;
  EXPECT_TRUE(Has(c, "0001  10  20  4")) << c;
  EXPECT_TRUE(Has(c, "manhole")) << c;
}

// The user's drawing under faults: a drawing whose result could not be kept whole is refused
// before anything is drawn, with a message that names it, and left byte for byte as it was.
TEST_F(ExportHost, DrawingsThatCannotBeKeptWholeAreRefusedBeforeDrawing) {
  Csv("pts.csv", Terrain(12));
  ASSERT_EQ(Host("export pts.csv --drawing good.dxf --tin none --layers").status, 0);
  const std::string good = ReadFile(root / "good.dxf");
  size_t cut = good.find("AcDbPoint");
  for (int k = 0; k < 3; ++k) cut = good.find("\n  0\r\n", cut + 1);
  const fs::path damaged = src / "tests" / "data" / "damaged";

  struct Case {
    const char* name;
    std::function<fs::path()> make;   // the drawing to give
    std::string problem;
  } cases[] = {
      {"HEADER without ENDSEC", [&] {
         fs::copy_file(damaged / "header-without-endsec.dxf", root / "h.dxf");
         return root / "h.dxf";
       }, "': Invalid DXF file: the HEADER section (line 1) does not end: no ENDSEC before the EOF at line 5"},
      {"LAYER table without ENDTAB", [&] {
         fs::copy_file(damaged / "layer-table-without-endtab.dxf", root / "l.dxf");
         return root / "l.dxf";
       }, "the LAYER table (line 15) does not end: no ENDTAB before the ENDSEC at line 31"},
      {"cut off inside ENTITIES", [&] {
         std::ofstream(root / "cut.dxf", std::ios::binary) << good.substr(0, cut + 1);
         return root / "cut.dxf";
       }, "the file ends inside the ENTITIES section"},
      {"read-only drawing", [&] {
         std::ofstream(root / "ro.dxf", std::ios::binary) << good;
         fs::permissions(root / "ro.dxf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
         return root / "ro.dxf";
       }, "Cannot save the drawing '" + (root / "ro.dxf").string() + "': the file is read-only"},
      {"a folder", [&] {
         fs::create_directories(root / "folder.dxf");
         return root / "folder.dxf";
       }, "Cannot save the drawing '" + (root / "folder.dxf").string() + "': it is a folder"},
      {"a missing folder", [&] { return root / "nowhere" / "site.dxf"; },
       "Cannot save the drawing '" + (root / "nowhere" / "site.dxf").string() + "': the folder '" +
           (root / "nowhere").string() + "' does not exist"},
      {"a second name", [&] {
         std::ofstream(root / "one.dxf", std::ios::binary) << good;
         fs::create_hard_link(root / "one.dxf", root / "two.dxf");
         return root / "one.dxf";
       }, "the file has 1 other name (hard links), which would keep the old content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path drawing = c.make();
    const bool file = fs::is_regular_file(drawing);
    const std::string before = file ? ReadFile(drawing) : "";
    Result r = Host("export pts.csv --tin none --drawing '" + drawing.string() + "'");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(Has(r.out, "dorvane-rori export: ")) << r.out;
    EXPECT_TRUE(Has(r.out, drawing.string())) << r.out;
    EXPECT_TRUE(Has(r.out, c.problem)) << r.out;
    EXPECT_TRUE(Has(r.out, "nothing was drawn")) << r.out;
    EXPECT_FALSE(Has(r.out, "Waiting for AutoCAD server")) << r.out;
    if (file) {
      EXPECT_EQ(ReadFile(drawing), before) << "byte for byte as it was";
    }
  }
  EXPECT_EQ(ReadFile(root / "two.dxf"), good);

  // A drawing behind a symbolic link, readable by its group only: updated through the link,
  // which stays a link, and the file keeps its mode.
  fs::create_directories(root / "real");
  std::ofstream(root / "real" / "site.dxf", std::ios::binary) << good;
  fs::permissions(root / "real" / "site.dxf", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real/site.dxf", root / "site.dxf");
  Result r = Host("export pts.csv --tin none --layers --drawing site.dxf");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(fs::is_symlink(root / "site.dxf"));
  EXPECT_EQ(fs::status(root / "real" / "site.dxf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(Has(Check(root / "real" / "site.dxf"), "entities POINT Dorvane2 12"));
}

// Whatever the drawing's code page, the summary is UTF-8: a layer name stored in code page
// 1252, one stored as \U+ escapes, and a drawing that starts with a byte-order mark.
TEST_F(ExportHost, SummaryOfAnR2000DrawingWithNonAsciiLayersIsUtf8) {
  std::ofstream(root / "mk.py") << "import ezdxf\ndoc = ezdxf.new('R2000')\n"
                                   "doc.layers.add('B\\u00f6schung')\ndoc.layers.add('\\u6d4b\\u91cf')\n"
                                   "doc.saveas('" + (root / "cp.dxf").string() + "')\n";
  ASSERT_EQ(Shell("/usr/bin/python3 '" + (root / "mk.py").string() + "'").status, 0);
  const std::string raw = ReadFile(root / "cp.dxf");
  ASSERT_TRUE(Has(raw, "B\xF6schung")) << "stored in the drawing's code page";
  ASSERT_TRUE(Has(raw, "\\U+6d4b\\U+91cf") || Has(raw, "\\U+6D4B\\U+91CF")) << "held as escapes";
  std::ofstream(root / "bom.dxf", std::ios::binary) << "\xEF\xBB\xBF" << raw;
  std::ofstream(root / "pts.txt") << "ID X Y Z\nA 1 2 3\nB 4 5 6\nC 7 8 1\n";
  for (const char* name : {"cp.dxf", "bom.dxf"}) {
    SCOPED_TRACE(name);
    Result r = Host(std::string("export pts.txt --tin none --labels none --layers --drawing ") + name);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(Has(r.out, "It holds 3 entities (3 POINT); 5 layers (0, Defpoints, B\xC3\xB6schung, "
                           "\xE6\xB5\x8B\xE9\x87\x8F, Dorvane1)"))
        << r.out;
    EXPECT_FALSE(Has(r.out, "\\U+")) << r.out;
  }
}

// Inputs a fuzzer found: each ends in a drawing or a clear word, quickly.
// The reading of a data area stops at the first cell that is no number (as the spreadsheet's
// check has it); the rows below it are named, never dropped without a word.
TEST_F(ExportHost, WhereTheDataStoppedIsSaid) {
  auto pts = Terrain(30);
  std::string csv = Csv("stops.csv", pts);
  std::ofstream(csv, std::ios::app) << "P31,2024-05-17,5411001,100,date in X\nP32,481001,5411002,101,\n";
  Result r = Host("export stops.csv --range B:D --tin none");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "[data] stops!B2:D31: 30 points; the reading stopped at B32, which holds the text "
                         "\"2024-05-17\"; 2 rows from 32 to 33 hold values that were not read\n"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "It holds 30 entities (30 POINT)")) << r.out;
}

TEST_F(ExportHost, DamagedInputsFinishWithADrawingOrAClearWord) {
  struct Case {
    const char* input;
    int status;
    const char* said;
    bool drawn;   // a drawing of one point, or none
  } cases[] = {
      // One far-off cell (XFD1048576) beside three numbers in A1:C1: the default range is found
      // from the cells that exist, not from every address up to the far one.
      {"far-cell-XFD1048576.xlsx", 0, "[prompt] Data area: A:C", true},
      // 1e19 is no 64-bit integer: the default range tells whole numbers without converting; and
      // it is no coordinate a drawing can hold, so the export refuses it before drawing.
      {"big-number.csv", 1,
       "Coordinate too large for a drawing: the X of point 1 (cell big-number!A1) is 1E+19; a drawing takes "
       "coordinates smaller than 1E+19 in size. Nothing was drawn.",
       false},
      // Lines separated by tabs or a no-break space are still skipped, but not without a word.
      {"mixed-separators.txt", 0,
       "[import] mixed-separators.txt: skipped 4 of 5 lines (not ID X Y Z description separated by blanks): "
       "lines 1, 2, 4, 5\n",
       true},
      // A part that claims 2 GB is refused before anything is allocated for it.
      {"bigpart.xlsx", 1,
       "bigpart.xlsx' is not a valid .xlsx workbook: xl/workbook.xml: its declared size is larger than its "
       "compressed data can hold",
       false},
      // A cell that starts with U+FEFF is a text (kept), not a second byte-order mark.
      {"double-bom.csv", 1, "the active sheet of double-bom.csv has no three adjacent columns of numbers", false},
  };
  for (const Case& c : cases) {
    fs::copy_file(src / "tests" / "data" / "damaged" / c.input, root / c.input, fs::copy_options::overwrite_existing);
    Result r = Host(std::string("export ") + c.input + " --tin none --drawing out.dxf");
    EXPECT_EQ(r.status, c.status) << c.input << "\n" << r.out;
    EXPECT_TRUE(Has(r.out, c.said)) << c.input << "\n" << r.out;
    EXPECT_EQ(Has(r.out, "It holds 1 entities (1 POINT)"), c.drawn) << c.input << "\n" << r.out;
    EXPECT_EQ(fs::exists(root / "out.dxf"), c.drawn) << c.input;
    fs::remove(root / "out.dxf");
  }
}

TEST_F(ExportHost, UninstallNotConfirmedThenFirstAndSecondRun) {
  Result r = Host("uninstall");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Proceed? -> Cancel")) << r.out;
  EXPECT_TRUE(fs::exists(install / "dorvane.exe"));
  r = Host("uninstall --yes");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "[message] Uninstall Dorvane | information | Dorvane uninstalled")) << r.out;
  EXPECT_TRUE(Has(r.out, "deleted dorvane.exe                         OK")) << r.out;
  EXPECT_TRUE(Has(r.out, "deleted Options key at HKEY_CURRENT_USER    OK")) << r.out;
  EXPECT_FALSE(fs::exists(install / "dorvane.exe"));
  r = Host("uninstall --yes");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "deleted Options key at HKEY_CURRENT_USER    failed: lRet= ")) << r.out;
  EXPECT_TRUE(Has(r.out, "deleted dorvane.exe                         File not found")) << r.out;

  // A log that cannot be written is said to be missing, not shown empty or stale.
  fs::remove(home / "excel" / "Dorvane-uninstall.log");
  fs::create_directories(home / "excel" / "Dorvane-uninstall.log");
  r = Host("uninstall --yes");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "No log was written: " + (home / "excel" / "Dorvane-uninstall.log").string() +
                             " is a folder; the steps ran without it.\n"))
      << r.out;
  EXPECT_FALSE(Has(r.out, "Log " + (home / "excel").string())) << r.out;
}

}  // namespace
