// SPDX-License-Identifier: GPL-3.0-or-later
// Drawings written by the CAD application, read by an independent reader (ezdxf): new drawings
// load and audit clean with everything as written; drawings made by ezdxf come back from a
// read-add-write with every original object unchanged.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>
#include <sstream>
#include <random>

#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "test_support.h"

using testing::HasSubstr;
using testing::Not;
namespace fs = std::filesystem;

namespace {

class EzdxfInterop : public dxftest::ScratchTest {
 protected:
  // The skip comes before ScratchTest::SetUp, so a machine without ezdxf neither fails nor creates
  // a scratch folder. GTEST_SKIP returns from SetUp, and the test body is not run.
  void SetUp() override {
    if (!dxftest::HaveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 has no ezdxf";
    ScratchTest::SetUp();
  }
};

}  // namespace

TEST_F(EzdxfInterop, NewDrawingLoadsAuditsCleanAndHoldsWhatWasWritten) {
  auto app = dvp::cad::CreateDrawingApplication();
  // DrawExport fills the new application's active document. The expectations below each match one
  // line of the probe's inspect report for the saved file.
  dxftest::DrawExport(*app);
  app->ActiveDocument()->SaveAs((dir_ / "new.dxf").string());

  std::string out = Probe("inspect " + dxftest::Quoted(dir_ / "new.dxf"));
  EXPECT_THAT(out, HasSubstr("version AC1018\n"));
  EXPECT_THAT(out, HasSubstr("audit errors=0 fixes=0\n"));
  EXPECT_THAT(out, HasSubstr("var PDMODE 35\n"));
  EXPECT_THAT(out, HasSubstr("var PDSIZE 0.25\n"));
  EXPECT_THAT(out, HasSubstr("var CLAYER DvText1\n"));
  // The layer handle and its colour index are matched by pattern. Only the true colour is fixed:
  // FF8000 comes from SetRGB(255, 128, 0) in DrawExport.
  EXPECT_THAT(out, testing::ContainsRegex("layer Dorvane1 handle=[0-9A-F]+ color=[0-9]+ true=FF8000\n"));
  EXPECT_THAT(out, HasSubstr("entity POINT handle="));
  EXPECT_THAT(out, HasSubstr("layer=Dorvane1 at=1.5,2.25,0.1\n"));
  // The doubles must survive in their shortest exact form: 1.0/3.0 comes back as
  // 0.3333333333333333 and 4e6 as 4000000.0.
  EXPECT_THAT(out, HasSubstr("layer=Dorvane1 at=-3.0,4000000.0,0.3333333333333333\n"));
  // In DXF, polyline flag 8 marks a 3-D polyline and vertex flag 32 a 3-D polyline vertex. The
  // three points are those passed to Add3DPoly, in order.
  EXPECT_THAT(out, HasSubstr("layer=Dorvane1 flags=8 vertex-flags=[32] points=1.5,2.25,0.1;-3.0,4000000.0,"
                             "0.3333333333333333;7.0,8.0,9.0\n"));
  EXPECT_THAT(out, HasSubstr("layer=DvText1 at=1.75,2.5,0.1 height=0.25 text=P1  1.50  2.25\n"));
  // The Omega lies outside ANSI_1252, so it must cross the drawing's code page and still reach
  // ezdxf as the same UTF-8 bytes.
  EXPECT_THAT(out, HasSubstr("text=Stra\xC3\x9F" "e \xCE\xA9\n"));
  // Flag 64 marks a polyface mesh. Its 4 vertices carry flag 128 and its 4 faces 192. Each face
  // repeats its third index, so DrawExport's first face {1,2,3,3} and last face {1,3,4,4} come
  // back unchanged.
  EXPECT_THAT(out, HasSubstr("layer=DvText1 flags=64 vertex-flags=[128, 192] m=4 n=4 vertices=4 faces=4 "
                             "first-face=(1, 2, 3, 3) last-face=(1, 3, 4, 4)"));
  EXPECT_THAT(out, Not(HasSubstr("audit-error")));
}

TEST_F(EzdxfInterop, EzdxfDrawingKeepsEveryObjectAndGainsTheAdditions) {
  const fs::path before = dir_ / "made.dxf", after = dir_ / "after.dxf";
  Probe("make " + dxftest::Quoted(before));
  const std::string original = dxftest::ReadFile(before);

  dvp::cad::DrawingApplication app;
  auto doc = app.OpenDrawing(before.string());
  // A freshly opened drawing counts as saved. The additions must clear that state, and SaveAs must
  // set it again.
  EXPECT_TRUE(doc->Saved());
  auto layers = doc->GetLayers();
  // The non-ASCII layer name is read in the drawing's code page, and matched as a name.
  bool found = false;
  for (int i = 0; i < layers->Count(); ++i) found = found || layers->Item(i)->Name() == "B\xC3\xB6schung";
  EXPECT_TRUE(found);
  const int count = layers->Count();
  // A name that differs only in the case of its letters finds the existing layer under its stored
  // spelling, so no layer is added.
  EXPECT_EQ(layers->Add("b\xC3\xB6SCHUNG")->Name(), "B\xC3\xB6schung");
  EXPECT_EQ(layers->Count(), count);
  EXPECT_EQ(doc->ActiveLayer()->Name(), "Walls");
  // The seed is read before the additions so that the end of the test can show saving moved it.
  const std::string seed_before = dvp::ToText(doc->GetVariable("HANDSEED"));
  dxftest::DrawExport(app);
  EXPECT_FALSE(doc->Saved());
  doc->SaveAs(after.string());
  EXPECT_TRUE(doc->Saved());

  std::string cmp = Probe("compare " + dxftest::Quoted(before) + " " + dxftest::Quoted(after));
  EXPECT_THAT(cmp, HasSubstr("problems=0\n"));
  // 11 vertices = 3 for the 3-D polyline + 4 mesh vertices + 4 face records. The two POLYLINEs
  // each end in their own SEQEND.
  EXPECT_THAT(cmp, HasSubstr("added LAYER=2 POINT=2 POLYLINE=2 SEQEND=2 TEXT=2 VERTEX=11\n"));
  std::string inspect = Probe("inspect " + dxftest::Quoted(after));
  EXPECT_THAT(inspect, HasSubstr("audit errors=0"));
  // The original layer keeps its handle, its colour and its lack of a true colour after the
  // read-add-write.
  EXPECT_THAT(inspect, HasSubstr("layer B\xC3\xB6schung handle=2F color=3 true=none\n"));
  EXPECT_THAT(inspect, HasSubstr("entity HATCH"));
  EXPECT_THAT(inspect, HasSubstr("entity MTEXT"));
  EXPECT_THAT(inspect, testing::ContainsRegex("layer Dorvane1 handle=[0-9A-F]+ color=[0-9]+ true=FF8000\n"));

  // Byte level: every original line is kept, except the header values and the layer count that
  // had to change.
  std::string diff = Probe("linediff " + dxftest::Quoted(before) + " " + dxftest::Quoted(after));
  std::istringstream lines(diff);
  int changed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("changed", 0) != 0) continue;
    ++changed;
    EXPECT_THAT(line, testing::AnyOf(HasSubstr(": 5 "), HasSubstr(": 70 "), HasSubstr(": 8 "),
                                     HasSubstr(": 40 ")))
        << line;
  }
  // $CLAYER, $PDMODE, $PDSIZE, $HANDSEED and the LAYER table's count of entries
  EXPECT_EQ(changed, 5) << diff;
  EXPECT_GT(dvp::ToText(doc->GetVariable("HANDSEED")), "");
  EXPECT_NE(dvp::ToText(doc->GetVariable("HANDSEED")), seed_before);
  EXPECT_EQ(original, dxftest::ReadFile(before));   // the source file itself is left alone
}

// Save writes back over the opened file, so an untouched drawing must keep its exact bytes.
TEST_F(EzdxfInterop, UnchangedEzdxfDrawingIsSavedByteForByte) {
  const fs::path file = dir_ / "made.dxf";
  Probe("make " + dxftest::Quoted(file));
  const std::string original = dxftest::ReadFile(file);
  dvp::cad::DrawingApplication app;
  app.OpenDrawing(file.string())->Save();
  EXPECT_EQ(dxftest::ReadFile(file), original);
}

TEST_F(EzdxfInterop, BigPolyfaceMeshReadsBackWhole) {
  // 10000 points with every face of a tetrahedralisation give more faces than 16-bit counts.
  const int points = dxftest::Sanitized() ? 2000 : 10000;
  const int faces = points * 6;
  // The fixed seed makes the mesh, and so index_sum, the same on every run.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(0, 1000);
  // Indices are 1-based and at most 10000, so each fits an int16 without wrapping.
  std::uniform_int_distribution<int> vertex(1, points);
  std::vector<double> xyz;
  for (int i = 0; i < 3 * points; ++i) xyz.push_back(coord(rng));
  std::vector<std::int16_t> face_list;
  long long index_sum = 0;
  for (int f = 0; f < faces; ++f) {
    std::int16_t a = static_cast<std::int16_t>(vertex(rng)), b = static_cast<std::int16_t>(vertex(rng)),
                 c = static_cast<std::int16_t>(vertex(rng));
    // Each triangle is written as four indices with the third repeated, so index_sum counts c
    // twice. For example, face (1,2,3,3) adds 9.
    face_list.insert(face_list.end(), {a, b, c, c});
    index_sum += a + b + 2LL * c;
  }
  auto app = dvp::cad::CreateDrawingApplication();
  // The time covers adding and writing the mesh. It is only printed, never checked.
  auto t0 = std::chrono::steady_clock::now();
  auto mesh = app->ActiveDocument()->GetModelSpace()->AddPolyfaceMesh(xyz, face_list);
  app->ActiveDocument()->SaveAs((dir_ / "mesh.dxf").string());
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
  std::cout << "[ measure  ] mesh of " << points << " vertices, " << faces << " faces written in " << ms
            << " ms\n";

  std::string out = Probe("inspect " + dxftest::Quoted(dir_ / "mesh.dxf"));
  EXPECT_THAT(out, HasSubstr("audit errors=0"));
  EXPECT_THAT(out, HasSubstr("flags=64 vertex-flags=[128, 192] m=" + std::to_string(points) +
                             " n=" + std::to_string(faces) + " vertices=" + std::to_string(points) +
                             " faces=" + std::to_string(faces)));
  // One sum checks every index at once: it matches only if ezdxf reads back the whole face list.
  EXPECT_THAT(out, HasSubstr("index-sum=" + std::to_string(index_sum) + "\n"));
  EXPECT_THAT(out, HasSubstr("last-face=(" + std::to_string(face_list[face_list.size() - 4]) + ", "));
  // The probe must report the mesh under the handle the application gave it.
  EXPECT_THAT(out, HasSubstr("handle=" + mesh->Handle() + " "));
}

// The ground surface's entities in every form a drawing may have: a 3DFACE, a 2-D polyline at
// an elevation (lightweight from R14 on, a 2-D POLYLINE in R12) and a text centred on its point
// and turned; a binary drawing takes them in binary.
TEST_F(EzdxfInterop, SurfaceEntitiesReadBackInEveryForm) {
  for (const std::string version : {"R12", "R2000"}) {
    // For each version the probe writes an ASCII twin and a binary one named with "-bin". Each is
    // opened, added to and saved in place, and only the -bin file may come out binary.
    Probe("twins " + dxftest::Quoted(dir_) + " " + version);
    for (const std::string& name : {version, version + "-bin"}) {
      SCOPED_TRACE(name);
      const fs::path file = dir_ / (name + ".dxf");
      dvp::cad::DrawingApplication app;
      auto ms = app.OpenDrawing(file.string())->GetModelSpace();
      // Four corners with the last repeated make a triangle.
      ms->Add3DFace({0, 0, 10, 4, 0, 11, 0, 3, 12.5, 0, 3, 12.5});
      // The first argument is a flat list of x,y pairs, followed by the elevation and whether the
      // polyline is closed.
      ms->AddLightWeightPolyline({0, 0, 4, 0.5, 2, 3}, 212.5, true);
      ms->AddLightWeightPolyline({1, 1, 2, 2}, -0.25, false);
      // atan2(1, 1) is pi/4, which is reported as 45.0 degrees. align=1,2 is DXF's centred and
      // middle alignment, placed at the given point.
      ms->AddMiddleText("212.5", {2, 1, 0}, 0.75, std::atan2(1.0, 1.0));
      EXPECT_THROW(ms->AddLightWeightPolyline({1, 1}, 0, false), dvp::PlatformError);   // one vertex
      EXPECT_THROW(ms->AddLightWeightPolyline({1, 1, 2, std::nan("")}, 0, false), dvp::PlatformError);
      app.ActiveDocument()->Save();
      const std::string written = dxftest::ReadFile(file);
      EXPECT_EQ(written.rfind("AutoCAD Binary DXF", 0) == 0, name.ends_with("-bin"));

      const std::string out = Probe("inspect " + dxftest::Quoted(file));
      EXPECT_THAT(out, HasSubstr("audit errors=0"));
      EXPECT_THAT(out, HasSubstr(" corners=0.0,0.0,10.0;4.0,0.0,11.0;0.0,3.0,12.5;0.0,3.0,12.5\n"));
      EXPECT_THAT(out, HasSubstr("text=212.5 align=1,2 align-at=2.0,1.0,0.0 rotation=45.0\n"));
      // R12 has no LWPOLYLINE, so the elevation becomes every point's z. From R2000 on, the points
      // stay 2-D under one elevation.
      if (version == "R12") {
        EXPECT_THAT(out, HasSubstr("entity POLYLINE"));
        EXPECT_THAT(out, HasSubstr("elevation=212.5 closed=1 points=0.0,0.0,212.5;4.0,0.5,212.5;2.0,3.0,212.5\n"));
        EXPECT_THAT(out, HasSubstr("elevation=-0.25 closed=0 points=1.0,1.0,-0.25;2.0,2.0,-0.25\n"));
      } else {
        EXPECT_THAT(out, HasSubstr("entity LWPOLYLINE"));
        EXPECT_THAT(out, HasSubstr("elevation=212.5 closed=1 points=0.0,0.0;4.0,0.5;2.0,3.0\n"));
        EXPECT_THAT(out, HasSubstr("elevation=-0.25 closed=0 points=1.0,1.0;2.0,2.0\n"));
      }
    }
  }
}
