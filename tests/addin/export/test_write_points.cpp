// SPDX-License-Identifier: GPL-3.0-or-later
// The export against a recording CAD application: steps, refusals, point style, scale, labels,
// layers, the triangulation run with a stand-in program, and the failure path.
#include <gtest/gtest.h>

#include "ExportFixture.h"
#include "export/frmMessage.h"

namespace {

using fake::ExportTest;
using namespace dvp::ui;

// Five records drive most cases: the fourth has an empty ID, and three carry descriptions.
const std::vector<dv::PointRecord> kFive = {
    {"P1", 0, 0, 0, "base"}, {"P2", 10, 0, 0, ""}, {"P3", 0, 10, 0, "corner"},
    {"", 0, 0, 10, "top"},   {"P5", 2.5, 2.5, 2.5, ""}};
// Four face lines of three 1-based point numbers, each number right-aligned in six characters,
// ending in CR LF, given to FakeEngine as the program's result.
const char* kFourFaces = "     1     2     3\r\n     1     2     4\r\n     1     3     4\r\n     2     3     5\r\n";

// Delaunay "100" asks for all faces; TxtOption "1101" labels each point with its ID and
// coordinates and draws descriptions as separate texts.
TEST_F(ExportTest, TypicalRequestWithAllFaces) {
  SetPoints(kFive);
  dv::Delaunay = "100";
  dv::TxtOption = "1101";
  // PDMode 3 with PDSurround 1 must come out as PDMODE 35 in the style calls below, that is 3 plus
  // 32.
  dv::PDMode = 3;
  dv::PDSurround = 1;
  dv::PDSize = "0.5";
  // The insert offset places the label at (+0.25, +0.25) from the point and the description at
  // (+0.25, -0.25), as the checks on texts[0] and texts[1] for P1 at the origin show.
  dv::TxtInsert = "0.25";
  FakeEngine(kFourFaces);
  // Kept to prove that the triangulation run does not change this process's current folder.
  const std::filesystem::path here = std::filesystem::current_path();
  dv::WritePoints();

  EXPECT_TRUE(view->messages.empty()) << (view->messages.empty() ? "" : view->messages[0].text);
  const std::vector<std::string> steps = {
      "Waiting for AutoCAD server ...", "Setting point style and regenerating ...\r\n(this may take some time)",
      "Adding layer ...", "Drawing points ...", "Adding layer ...", "Drawing text ...",
      "Writing data for Delaunay triangulation ...", "Calculating triangulation ...", "Drawing facets ...", "Finished"};
  EXPECT_EQ(view->steps, steps);
  // Point style inside a switched-off regeneration and suspended autosave, both put back.
  std::vector<std::string> style;
  for (const auto& c : cad->calls)
    if (c.rfind("SetVariable", 0) == 0 || c.rfind("AutoSave", 0) == 0 || c.rfind("Regen", 0) == 0) style.push_back(c);
  // Regeneration is switched off and autosave suspended before the point style is set; the single
  // regeneration follows; then both are put back, REGENMODE to 1 and autosave to 10.
  EXPECT_EQ(style, (std::vector<std::string>{"SetVariable REGENMODE 0", "AutoSave 0", "SetVariable PDMODE 35",
                                             "SetVariable PDSIZE 0.5", "Regen 0", "SetVariable REGENMODE 1",
                                             "AutoSave 10"}));
  // Layers and colour.
  ASSERT_EQ(cad->layers.size(), 3u);
  // Index 0 is the drawing's existing layer "0"; each new layer takes its series number 1.
  EXPECT_EQ(cad->layers[1].first, "Dorvane1");
  EXPECT_EQ(cad->layers[2].first, "DvText1");
  EXPECT_EQ(cad->layers[1].second, (std::array<int, 3>{255, 255, 0}));
  EXPECT_EQ(cad->layers[2].second, (std::array<int, 3>{255, 255, 0}));
  // The text layer, added last, stays active, so the mesh drawn afterwards lands on it as well.
  EXPECT_EQ(cad->activeLayer, "DvText1");
  // Points on the points layer, labels and descriptions on the text layer.
  auto points = Entities("POINT");
  ASSERT_EQ(points.size(), 5u);
  EXPECT_EQ(points[4]->xyz, (std::vector<double>{2.5, 2.5, 2.5}));
  EXPECT_EQ(points[0]->layer, "Dorvane1");
  auto texts = Entities("TEXT");
  std::vector<std::string> textValues;
  for (auto* t : texts) textValues.push_back(t->text);
  // The record with an empty ID starts its label with its coordinates; a description text follows
  // only where the description is not empty, so P2 and P5 have none.
  EXPECT_EQ(textValues, (std::vector<std::string>{"P1  0  0  0", "base", "P2  10  0  0", "P3  0  10  0", "corner",
                                                  "0  0  10", "top", "P5  2.5  2.5  2.5"}));
  EXPECT_EQ(texts[0]->xyz, (std::vector<double>{0.25, 0.25, 0}));
  EXPECT_EQ(texts[1]->xyz, (std::vector<double>{0.25, -0.25, 0}));
  EXPECT_EQ(texts[0]->height, 0.5);
  EXPECT_EQ(texts[0]->layer, "DvText1");
  EXPECT_TRUE(Entities("3DPOLY").empty());
  // The exchange file and the mesh.
  EXPECT_EQ(InputSeen(), "5,1\r\n0,0,0\r\n10,0,0\r\n0,10,0\r\n0,0,10\r\n2.5,2.5,2.5\r\n");
  auto mesh = Entities("MESH");
  ASSERT_EQ(mesh.size(), 1u);
  // 15 is three coordinates for each of the five points.
  EXPECT_EQ(mesh[0]->xyz.size(), 15u);   // every point, also one that no triangle uses
  // Each face takes four 1-based indices, and a triangle repeats its third corner as the fourth.
  EXPECT_EQ(mesh[0]->faces, (std::vector<std::int16_t>{1, 2, 3, 3, 1, 2, 4, 4, 1, 3, 4, 4, 2, 3, 5, 5}));
  EXPECT_EQ(mesh[0]->layer, "DvText1");
  EXPECT_TRUE(mesh[0]->updated);
  // The export leaves dv::Triangles with one entry; the failure path below resets it the same way.
  EXPECT_EQ(dv::Triangles.size(), 1u);
  EXPECT_TRUE(ExchangeFilesGone());
  // The application shown again, zoomed, in a normal window; the progress window closed.
  EXPECT_TRUE(cad->visible);
  EXPECT_TRUE(Called("Visible false"));
  EXPECT_TRUE(Called("ZoomExtents"));
  EXPECT_EQ(cad->windowState, 1);
  EXPECT_EQ(view->modeless, 1);
  EXPECT_GE(view->closed, 1);
  // The program ran in a folder of its own: this process stays in the folder the user is in.
  EXPECT_EQ(std::filesystem::current_path(), here);
}

// Delaunay "010" sends face option 0 after the count; Connect draws one 3DPOLY through all five
// points in table order, so xyz[3] is P2's X; without new layers everything goes on layer "0".
TEST_F(ExportTest, BoundaryFacesWriteFaceOptionZeroAndPolylineAndNoNewLayers) {
  SetPoints(kFive);
  dv::Delaunay = "010";
  dv::AddNewLayer = false;
  dv::Connect = true;
  FakeEngine(kFourFaces);
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty());
  EXPECT_EQ(InputSeen().substr(0, 5), "5,0\r\n");
  auto poly = Entities("3DPOLY");
  ASSERT_EQ(poly.size(), 1u);
  EXPECT_EQ(poly[0]->xyz.size(), 15u);
  EXPECT_EQ(poly[0]->xyz[3], 10);
  EXPECT_EQ(cad->layers.size(), 1u);   // no layer made, nothing coloured
  EXPECT_EQ(Entities("MESH")[0]->layer, "0");
  EXPECT_EQ(std::count(view->steps.begin(), view->steps.end(), "Adding layer ..."), 0);
  EXPECT_EQ(std::count(view->steps.begin(), view->steps.end(), "Drawing polyline ..."), 1);
}

// 10001 points with a triangulation requested are refused before any call reaches the CAD
// application.
TEST_F(ExportTest, TooManyPointsForTriangulationRefusedBeforeAttaching) {
  std::vector<dv::PointRecord> many(10001, dv::PointRecord{"", 1, 2, 3, ""});
  SetPoints(many);
  dv::Delaunay = "100";
  dv::WritePoints();
  ASSERT_EQ(view->messages.size(), 1u);
  EXPECT_EQ(view->messages[0].text, "Too many points for triangulation");
  EXPECT_EQ(view->messages[0].buttons, vbInformation);
  EXPECT_EQ(view->messages[0].title, "Dorvane");
  EXPECT_TRUE(cad->calls.empty());
  // Without a triangulation any number is drawn.
  dv::Delaunay = "001";
  dv::WritePoints();
  EXPECT_EQ(Entities("POINT").size(), 10001u);
}

// Two runs: without a document, then with an unsaved drawing; each stops before anything is
// hidden, drawn or shown in the progress window.
TEST_F(ExportTest, NoDocumentAndUnsavedDrawingStopBeforeDrawing) {
  SetPoints(kFive);
  cad->hasDocument = false;
  dv::WritePoints();
  cad->hasDocument = true;
  cad->saved = false;
  dv::WritePoints();
  EXPECT_EQ(MessageTexts(), (std::vector<std::string>{
                                "No active document in AutoCAD",
                                "Please save your work in the drawing window\r\n(you do not need to exit Dorvane Rori form)"}));
  EXPECT_EQ(view->messages[1].buttons, vbInformation);
  EXPECT_TRUE(cad->entities.empty());
  EXPECT_FALSE(Called("Visible false"));
  EXPECT_EQ(view->modeless, 0);
}

// When no application is registered, the user sees the same message as for one without a document.
TEST_F(ExportTest, NoApplicationAtAllIsNoDocument) {
  SetPoints(kFive);
  dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
  dv::WritePoints();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"No active document in AutoCAD"});
}

// The factory gives a hidden application with its own state; the export draws into it, shows it
// and saves the drawing as Drawings/Drawing.dxf under the test root.
TEST_F(ExportTest, StartedApplicationDrawingIsSavedWhereTheUserFindsIt) {
  SetPoints(kFive);
  dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
  auto started = std::make_shared<fake::CadState>();
  started->visible = false;
  dvp::RegisterClassFactory(dvp::cad::kApplicationClassId, [started] {
    return std::any(std::shared_ptr<dvp::cad::Application>(std::make_shared<fake::Application>(started)));
  });
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty());
  EXPECT_EQ(started->entities.size(), 5u);
  EXPECT_TRUE(started->visible);
  EXPECT_EQ(started->savedAs, (root / "Drawings" / "Drawing.dxf").string());
  // It is the running application now, so the caller can say where the drawing went.
  auto running = dvp::GetActiveObject<dvp::cad::Application>(dvp::cad::kApplicationProgId);
  // The started application is registered as active, and its document's name is the saved path.
  EXPECT_EQ(running->ActiveDocument()->FullName(), started->savedAs);
}

// A failure in a started application makes it quit and removes its registration; a failure in one
// that was already running leaves it open, as the test on the Regen failure shows.
TEST_F(ExportTest, StartedApplicationQuitsWhenTheExportFails) {
  SetPoints(kFive);
  dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
  auto started = std::make_shared<fake::CadState>();
  started->failOn = "AddPoint";
  dvp::RegisterClassFactory(dvp::cad::kApplicationClassId, [started] {
    return std::any(std::shared_ptr<dvp::cad::Application>(std::make_shared<fake::Application>(started)));
  });
  dv::WritePoints();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Error in WritePoints: Fake failure in AddPoint"});
  EXPECT_TRUE(started->quit);
  EXPECT_TRUE(dvp::FindActiveObject(dvp::cad::kApplicationProgId).has_value() == false);
}

// Scale 0.5 halves what is drawn, labelled and sent to the program, while dv::Points keeps the
// worksheet values, so a second export gives the same halved coordinates.
TEST_F(ExportTest, ScaleAppliesToPointsLabelsAndExchangeFileOncePerExport) {
  SetPoints(kFive);
  dv::AutoScale = "0.5";
  dv::Delaunay = "100";
  dv::TxtOption = "0100";
  FakeEngine(kFourFaces);
  dv::WritePoints();
  auto pts = Entities("POINT");
  EXPECT_EQ(pts[1]->xyz, (std::vector<double>{5, 0, 0}));
  // With TxtOption "0100" each point has one text, so index 4 is P5's label: 2.5 × 0.5 = 1.25.
  EXPECT_EQ(Entities("TEXT")[4]->text, "1.25  1.25  1.25");
  EXPECT_EQ(InputSeen(), "5,1\r\n0,0,0\r\n5,0,0\r\n0,5,0\r\n0,0,5\r\n1.25,1.25,1.25\r\n");
  EXPECT_EQ(Entities("MESH")[0]->xyz[3], 5);
  // The table keeps the worksheet values: a second export is not scaled twice.
  EXPECT_EQ(dv::Points[2].X, 10);
  cad->entities.clear();
  dv::WritePoints();
  EXPECT_EQ(Entities("POINT")[1]->xyz, (std::vector<double>{5, 0, 0}));
}

// A scale that does not parse acts as factor 0.
TEST_F(ExportTest, ScaleThatIsNoNumberPutsEveryPointAtTheOrigin) {
  SetPoints(kFive);
  dv::AutoScale = "abc";
  dv::WritePoints();
  for (auto* p : Entities("POINT")) EXPECT_EQ(p->xyz, (std::vector<double>{0, 0, 0}));
  // The scale is read as a 32-bit float, so P2's X becomes 10 × 0.1f and not exactly 1.
  dv::AutoScale = "0.1";   // the 32-bit float nearest to 0.1
  cad->entities.clear();
  dv::WritePoints();
  EXPECT_EQ(Entities("POINT")[1]->xyz[0], 10 * static_cast<double>(0.1f));
}

// DORVANE9 is the highest of the Dorvane series, so the new layer is Dorvane10; DvText3 gives
// DvText4; LayerColor 255 splits to pure red.
TEST_F(ExportTest, NextLayerNumbersFollowExistingOnes) {
  SetPoints(kFive);
  for (const char* n : {"Dorvane1", "Dorvane7", "OldDorvane5", "Dorvane7b", "DORVANE9", "DvText3"})
    cad->layers.push_back({n, {-1, -1, -1}});
  dv::TxtOption = "1000";
  dv::LayerColor = 255;
  dv::WritePoints();
  // Names count in any case, as the CAD program matches them: DORVANE9 is taken.
  EXPECT_EQ(cad->layers[cad->layers.size() - 2].first, "Dorvane10");
  EXPECT_EQ(cad->layers.back().first, "DvText4");
  EXPECT_EQ(cad->layers.back().second, (std::array<int, 3>{255, 0, 0}));
}

TEST_F(ExportTest, LayerFailureIsReportedAndTheExportGoesOn) {
  SetPoints(kFive);
  // SplitColor turns -1 into red -1, which the colour object refuses; the error is shown and the
  // export goes on.
  dv::LayerColor = -1;   // components outside 0..255 are refused by the colour object
  dv::WritePoints();
  ASSERT_EQ(view->messages.size(), 1u);
  EXPECT_EQ(view->messages[0].text, "Error in AddLayer: Invalid argument");
  EXPECT_EQ(view->messages[0].buttons, vbExclamation);
  EXPECT_EQ(cad->activeLayer, "Dorvane1");   // added and active, not coloured
  EXPECT_EQ(Entities("POINT").size(), 5u);
  EXPECT_EQ(view->steps.back(), "Finished");
}

// Triangles is set to five entries to show that the failure path resets it to one; regeneration,
// autosave, visibility and window state are restored, and the running application does not quit.
TEST_F(ExportTest, FailurePathRestoresTheDrawingSettings) {
  SetPoints(kFive);
  cad->failOn = "Regen";
  dv::Triangles.resize(5);
  dv::WritePoints();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Error in WritePoints: Fake failure in Regen"});
  EXPECT_EQ(view->messages[0].buttons, vbExclamation);
  EXPECT_EQ(dvp::ToText(cad->vars["REGENMODE"]), "1");
  EXPECT_EQ(cad->autoSave, 10);
  EXPECT_TRUE(cad->visible);
  EXPECT_EQ(cad->windowState, 1);
  EXPECT_FALSE(cad->quit);
  EXPECT_EQ(dv::Triangles.size(), 1u);
  EXPECT_GE(view->closed, 1);
}

// A failing mesh call goes through the same failure path: the error is shown, Triangles is reset
// and the exchange files are still removed.
TEST_F(ExportTest, MeshFailureTakesTheFailurePathWithFilesCleaned) {
  SetPoints(kFive);
  dv::Delaunay = "100";
  cad->failOn = "AddPolyfaceMesh";
  FakeEngine(kFourFaces);
  dv::WritePoints();
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Error in WritePoints: Fake failure in AddPolyfaceMesh"});
  EXPECT_EQ(dv::Triangles.size(), 1u);
  EXPECT_TRUE(ExchangeFilesGone());
}

// The result is the text the program leaves; marker says whether the finish marker is written;
// message and icon are what the user must see.
struct EngineCase {
  const char* name;
  const char* result;
  bool marker;
  const char* message;
  int icon;
};

// Every answer of the program that gives no surface is said as such: its error codes, a result
// cut short or not for these points, a run that ended without its result. Nothing is drawn then.
TEST_F(ExportTest, EngineAnswersWithoutFacesAreReported) {
  // Codes 302, 303 and 304 have their own wording and any other code is shown by number;
  // unreadable output and a single face count as code 0; damaged results name the faulty line and
  // use the exclamation icon.
  const EngineCase cases[] = {
      {"plane", " error=  304\r\n", true, "Cannot calculate triangulation\r\n(all points are on a plane)", vbInformation},
      {"duplicate", " error=  302\r\n", true, "Cannot calculate triangulation\r\n(duplicate points detected)",
       vbInformation},
      {"line", " error=  303\r\n", true, "Cannot calculate triangulation\r\n(all points are on a line)", vbInformation},
      {"capacity", " error=  11\r\n", true, "Cannot calculate triangulation\r\n(error code: 11 - see Help)",
       vbInformation},
      {"bad input", " invalid data\r\n", true, "Cannot calculate triangulation\r\n(error code: 0 - see Help)",
       vbInformation},
      {"one face", "      1     2     3\r\n", true, "Cannot calculate triangulation\r\n(error code: 0 - see Help)",
       vbInformation},
      {"disk full", " error=  428\r\n", true,
       "Cannot calculate triangulation\r\n(the triangulation program could not write its result: No space left on "
       "device)",
       vbExclamation},
      {"no marker", "      1     2     3\r\n      1     2     4\r\n", false,
       "Cannot calculate triangulation\r\n(the triangulation program ended without its result)", vbExclamation},
      {"cut short", "      1     2     3\r\n      1     2     4\r\n      1", true,
       "Cannot calculate triangulation\r\n(the result of the triangulation program is damaged: line 3 is cut short)",
       vbExclamation},
      {"a number cut off, then the line end", "      1     2     3\r\n      1     2\r\n", true,
       "Cannot calculate triangulation\r\n(the result of the triangulation program is damaged: line 2 is no face "
       "line of three point numbers)",
       vbExclamation},
      {"another run's points", "      1     2     3\r\n      1     2  3000\r\n", true,
       "Cannot calculate triangulation\r\n(the result of the triangulation program is damaged: line 2 names point "
       "3000, but 5 points were sent)",
       vbExclamation},
  };
  SetPoints(kFive);
  dv::Delaunay = "100";
  // Each case starts clean; the points are drawn and the export finishes even though no mesh is
  // made.
  for (const auto& c : cases) {
    view->messages.clear();
    cad->entities.clear();
    FakeEngine(c.result, c.marker);
    dv::WritePoints();
    ASSERT_EQ(view->messages.size(), 1u) << c.name;
    EXPECT_EQ(view->messages[0].text, c.message) << c.name;
    EXPECT_EQ(view->messages[0].buttons, c.icon) << c.name;
    EXPECT_TRUE(Entities("MESH").empty()) << c.name;
    EXPECT_EQ(Entities("POINT").size(), 5u) << c.name;
    EXPECT_EQ(view->steps.back(), "Finished") << c.name;
    EXPECT_TRUE(ExchangeFilesGone()) << c.name;
  }
}

// The first run has no program installed; the second makes the program outlast its limit, which
// with a 300 ms EngineTimeBase is reported as 0.3 s for 5 points.
TEST_F(ExportTest, EngineMissingOrRunningTooLongEndsTheWait) {
  SetPoints(kFive);
  dv::Delaunay = "100";
  dv::WritePoints();   // no program in the installation folder
  FakeEngine(kFourFaces, true, 30);
  dv::EngineTimeBase = std::chrono::milliseconds(300);
  dv::WritePoints();
  EXPECT_EQ(MessageTexts(),
            (std::vector<std::string>{"Cannot calculate triangulation\r\n(the triangulation program 'c:\\program "
                                      "files\\Dorvane\\dorvane.exe' cannot be started: File not found)",
                                      "Cannot calculate triangulation\r\n(the triangulation program took too long: it "
                                      "was stopped after 0.3 s for 5 points)"}));
  EXPECT_TRUE(ExchangeFilesGone());
}

// The progress window's Cancel, pressed while the program runs, stops it at once; the export
// finishes without the surface.
TEST_F(ExportTest, CancelStopsTheProgram) {
  // The view clicks Cancel once it is visible and not yet pressed, so the click comes during the
  // program's run.
  struct Presses : fake::RecordingView {
    void DoEvents() override {
      auto& form = dv::MessageForm();
      if (form.hovCancel.Visible && !form.CancelPressed()) form.hovCancel.UserClick();
    }
  };
  auto presses = std::make_shared<Presses>();
  dvp::ui::SetView(presses);
  SetPoints(kFive);
  dv::Delaunay = "100";
  FakeEngine(kFourFaces, true, 30);
  dv::WritePoints();
  ASSERT_EQ(presses->messages.size(), 1u);
  EXPECT_EQ(presses->messages[0].text, "Triangulation cancelled\r\n(no surface was drawn)");
  EXPECT_NE(std::find(presses->steps.begin(), presses->steps.end(), "Stopping the triangulation ..."),
            presses->steps.end());
  EXPECT_EQ(presses->steps.back(), "Finished");
  EXPECT_TRUE(Entities("MESH").empty());
  // Cancel is hidden again once the export ends.
  EXPECT_FALSE(dv::MessageForm().hovCancel.Visible);
  EXPECT_TRUE(ExchangeFilesGone());
}

// Exchange files an earlier run left in the installation folder, even a complete result of other
// points with its marker, are never read: each run has a folder of its own.
TEST_F(ExportTest, OldExchangeFilesAreNeverTakenForTheResult) {
  SetPoints(kFive);
  dv::Delaunay = "100";
  // The stale result and marker here differ from the program's real answer, which uses point 5, so
  // the expected faces prove that only the run's own files are read.
  std::ofstream(install / "resdvn") << "      1     2     3\r\n      1     2     4\r\n";
  std::ofstream(install / "finished") << "\r\n";
  FakeEngine("      1     2     5\r\n      1     3     5\r\n      2     3     5\r\n", true, 0.2);
  dv::WritePoints();
  EXPECT_TRUE(view->messages.empty());
  ASSERT_EQ(Entities("MESH").size(), 1u);
  EXPECT_EQ(Entities("MESH")[0]->faces, (std::vector<std::int16_t>{1, 2, 5, 5, 1, 3, 5, 5, 2, 3, 5, 5}));
}

// The fifty busy answers are used up before the export draws; then an application that is never
// idle is waited for only up to IdleTimeLimit at each wait, and the export still finishes.
TEST_F(ExportTest, BusyApplicationIsWaitedForAndTheWaitEnds) {
  SetPoints(kFive);
  cad->busyAnswers = 50;
  dv::WritePoints();
  EXPECT_EQ(cad->busyAnswers, 0);
  EXPECT_EQ(Entities("POINT").size(), 5u);
  cad->busyAnswers = 1 << 30;   // never idle: each wait gives up after its limit
  dv::IdleTimeLimit = std::chrono::milliseconds(50);
  cad->entities.clear();
  dv::WritePoints();
  EXPECT_EQ(Entities("POINT").size(), 5u);
  EXPECT_EQ(view->steps.back(), "Finished");
}

// With 250 points, progress is reported at points 0, 100 and 200 as a percentage of the count: 0,
// 40 and 80.
TEST_F(ExportTest, ProgressEveryHundredthPoint) {
  std::vector<dv::PointRecord> many(250, dv::PointRecord{"", 1, 2, 3, ""});
  SetPoints(many);
  dv::WritePoints();
  EXPECT_EQ(view->progress, (std::vector<double>{0, 40, 80}));
}

}  // namespace
