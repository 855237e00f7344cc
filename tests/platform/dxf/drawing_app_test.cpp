// SPDX-License-Identifier: GPL-3.0-or-later
// The CAD application as the export uses it: drawings opened and created, the Saved state,
// variables, layers, entities, colour objects, and failures (bad arguments, injected faults).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "dvp/faults.h"
#include "dxf/dxf_drawing.h"
#include "test_support.h"

using dvp::PlatformError;
using dvp::cad::Document;
using dvp::cad::DrawingApplication;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch folder named after the test and a drawing.dxf saved there by the
// application's own writer; faults are cleared before and after, so a fault armed in one test
// cannot reach another.
class CadApplication : public testing::Test {
 protected:
  void SetUp() override {
    dvp::faults::ClearAll();
    dir_ = dxftest::ScratchDir(std::string("app_") + testing::UnitTest::GetInstance()->current_test_info()->name());
    // A saved drawing to open: made by our own writer.
    auto app = dvp::cad::CreateDrawingApplication();
    // The new application's active document is empty and unbound; SaveAs binds it to drawing.dxf
    // so the tests have a real file to open.
    app->ActiveDocument()->SaveAs(drawing().string());
  }
  void TearDown() override { dvp::faults::ClearAll(); }
  fs::path drawing() const { return dir_ / "drawing.dxf"; }
  fs::path dir_;
};

}  // namespace

TEST_F(CadApplication, NewApplicationIsHiddenWithOneEmptyUnboundDrawing) {
  auto any = dvp::cad::CreateApplicationObject();
  // CreateApplicationObject returns a std::any; any_cast throws std::bad_any_cast unless it holds
  // exactly a shared_ptr to Application.
  auto app = std::any_cast<std::shared_ptr<dvp::cad::Application>>(any);
  ASSERT_TRUE(app);
  EXPECT_FALSE(app->Visible());
  auto doc = app->ActiveDocument();
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->FullName(), "");
  EXPECT_TRUE(doc->Saved());   // nothing to lose: the export may draw into it
  EXPECT_EQ(doc->GetLayers()->Count(), 1);
  EXPECT_EQ(doc->ActiveLayer()->Name(), "0");
  EXPECT_EQ(dvp::ToText(doc->GetVariable("ACADVER")), "AC1018");
  EXPECT_THROW(doc->Save(), PlatformError);   // no file yet
  doc->SaveAs((dir_ / "bound.dxf").string());
  EXPECT_EQ(doc->FullName(), (dir_ / "bound.dxf").string());
  EXPECT_TRUE(fs::exists(dir_ / "bound.dxf"));
  // Adding a point makes the bound document unsaved; Save writes it to bound.dxf and makes it
  // saved again.
  doc->GetModelSpace()->AddPoint({1, 2, 3});
  doc->Save();
  EXPECT_TRUE(doc->Saved());
}

TEST_F(CadApplication, SavedIsFalseExactlyWhileChangesAreUnwritten) {
  using Change = std::function<void(Document&, dvp::cad::Application&)>;
  // For each change, a fresh application opens the saved drawing; the change is applied once
  // before Save and once before SaveAs to a copy, and both must return Saved to true.
  const std::pair<const char*, Change> changes[] = {
      {"AddPoint", [](Document& d, auto&) { d.GetModelSpace()->AddPoint({0, 0, 0}); }},
      {"Add3DPoly", [](Document& d, auto&) { d.GetModelSpace()->Add3DPoly({0, 0, 0, 1, 1, 1}); }},
      {"AddText", [](Document& d, auto&) { d.GetModelSpace()->AddText("x", {0, 0, 0}, 1); }},
      {"AddPolyfaceMesh",
       [](Document& d, auto&) { d.GetModelSpace()->AddPolyfaceMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 2, 3, 3}); }},
      {"SetVariable", [](Document& d, auto&) { d.SetVariable("PDSIZE", 2.5); }},
      {"Layers.Add", [](Document& d, auto&) { d.GetLayers()->Add("New" + std::to_string(d.GetLayers()->Count())); }},
      {"ActiveLayer", [](Document& d, auto&) { d.SetActiveLayer(d.GetLayers()->Item(0)); }},
      {"TrueColor",
       [](Document& d, dvp::cad::Application& a) {
         auto c = a.GetInterfaceObject(dvp::cad::kColorProgId);
         c->SetRGB(1, 2, 3);
         d.GetLayers()->Item(0)->SetTrueColor(*c);
       }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    DrawingApplication app;
    auto doc = app.OpenDrawing(drawing().string());
    EXPECT_TRUE(doc->Saved());
    // Reading changes nothing.
    doc->GetVariable("PDMODE");
    doc->GetLayers()->Count();
    // Adding a layer whose name already exists returns that layer and counts as reading, not as a
    // change.
    doc->GetLayers()->Add("0");   // the existing layer
    doc->Regen(0);
    app.ZoomExtents();
    EXPECT_TRUE(doc->Saved());
    change(*doc, app);
    EXPECT_FALSE(doc->Saved());
    doc->Save();
    EXPECT_TRUE(doc->Saved());
    change(*doc, app);
    EXPECT_FALSE(doc->Saved());
    doc->SaveAs((dir_ / "copy.dxf").string());
    EXPECT_TRUE(doc->Saved());
  }
}

TEST_F(CadApplication, OpeningAMissingFileGivesANewDrawingBoundToIt) {
  DrawingApplication app;
  // Unlike the object from CreateApplicationObject, a DrawingApplication built directly starts
  // visible and with no document.
  EXPECT_TRUE(app.Visible());
  EXPECT_EQ(app.ActiveDocument(), nullptr);
  const fs::path file = dir_ / "later.dxf";
  // A missing file is not an error: the new drawing is bound to that path, but nothing is written
  // until Save.
  auto doc = app.OpenDrawing(file.string());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(doc->Saved());
  doc->GetModelSpace()->AddPoint({1, 2, 3});
  doc->Save();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_THAT(dxftest::ReadFile(file), HasSubstr("AcDbPoint"));

  dxftest::WriteFile(dir_ / "junk.dxf", "this is\nno drawing\n");
  // A file that exists but cannot be read as a drawing throws instead of giving a new drawing.
  EXPECT_THROW(app.OpenDrawing((dir_ / "junk.dxf").string()), PlatformError);
  app.CloseDocument();
  EXPECT_EQ(app.ActiveDocument(), nullptr);
}

TEST_F(CadApplication, VariablesHaveTheirTypesAndRanges) {
  DrawingApplication app;
  auto doc = app.OpenDrawing(drawing().string());
  EXPECT_EQ(doc->GetVariable("PDMODE"), dvp::Value(0));
  EXPECT_EQ(doc->GetVariable("REGENMODE"), dvp::Value(1));
  // Variable names are matched without case and may carry a leading '$', as the lowercase and
  // '$PDSIZE' lookups show.
  EXPECT_EQ(doc->GetVariable("pdsize"), dvp::Value(0.0));
  doc->SetVariable("PDMODE", 35);
  doc->SetVariable("REGENMODE", 0);
  doc->SetVariable("$PDSIZE", -5.0);   // negative: percent of the view, as the CAD program has it
  EXPECT_EQ(doc->GetVariable("PDMODE"), dvp::Value(35));
  EXPECT_EQ(doc->GetVariable("REGENMODE"), dvp::Value(0));
  EXPECT_EQ(doc->GetVariable("PDSIZE"), dvp::Value(-5.0));
  EXPECT_THROW(doc->GetVariable("NOSUCHVAR"), PlatformError);
  EXPECT_THROW(doc->SetVariable("NOSUCHVAR", 1), PlatformError);
  // PDMODE accepts 35 but refuses 5, a fractional number and text; REGENMODE refuses 2.
  EXPECT_THROW(doc->SetVariable("PDMODE", 5), PlatformError);
  EXPECT_THROW(doc->SetVariable("PDMODE", 2.5), PlatformError);
  EXPECT_THROW(doc->SetVariable("PDMODE", "3"), PlatformError);
  EXPECT_THROW(doc->SetVariable("REGENMODE", 2), PlatformError);
  // HANDSEED cannot be set through SetVariable, and CLAYER only to a layer that exists.
  EXPECT_THROW(doc->SetVariable("HANDSEED", "FFFF"), PlatformError);
  EXPECT_THROW(doc->SetVariable("CLAYER", "missing"), PlatformError);

  doc->Save();
  // A second application reads the saved file, so the values must have reached the file and not
  // only memory.
  auto again = DrawingApplication().OpenDrawing(drawing().string());
  EXPECT_EQ(again->GetVariable("PDMODE"), dvp::Value(35));
  EXPECT_EQ(again->GetVariable("PDSIZE"), dvp::Value(-5.0));
}

TEST_F(CadApplication, LayersAreCountedAddedOnceAndActivated) {
  DrawingApplication app;
  auto doc = app.OpenDrawing(drawing().string());
  auto layers = doc->GetLayers();
  auto dv = layers->Add("Dorvane1");
  EXPECT_EQ(layers->Count(), 2);
  EXPECT_EQ(layers->Item(1)->Name(), "Dorvane1");
  EXPECT_EQ(layers->Add("DORVANE1")->Name(), "Dorvane1");   // names are matched without case
  EXPECT_EQ(layers->Count(), 2);
  // Item is zero-based: with 2 layers only indexes 0 and 1 are valid.
  EXPECT_THROW(layers->Item(2), PlatformError);
  EXPECT_THROW(layers->Item(-1), PlatformError);
  EXPECT_THROW(layers->Add("a/b"), PlatformError);
  EXPECT_THROW(layers->Add(""), PlatformError);

  // Activating a layer also sets CLAYER, new entities go on the active layer, and setting CLAYER
  // switches the active layer back.
  doc->SetActiveLayer(dv);
  EXPECT_EQ(doc->ActiveLayer()->Name(), "Dorvane1");
  EXPECT_EQ(dvp::ToText(doc->GetVariable("CLAYER")), "Dorvane1");
  auto point = doc->GetModelSpace()->AddPoint({1, 2, 3});
  EXPECT_EQ(point->Layer(), "Dorvane1");
  doc->SetVariable("CLAYER", "0");
  EXPECT_EQ(doc->GetModelSpace()->AddText("t", {0, 0, 0}, 1)->Layer(), "0");

  // A layer of another drawing is refused.
  auto other = dvp::cad::CreateDrawingApplication();
  // Passing a layer from another drawing, or nullptr, throws instead of being accepted.
  EXPECT_THROW(doc->SetActiveLayer(other->ActiveDocument()->GetLayers()->Item(0)), PlatformError);
  EXPECT_THROW(doc->SetActiveLayer(nullptr), PlatformError);
}

TEST_F(CadApplication, ColourObjectsAndApplicationState) {
  DrawingApplication app;
  auto c = app.GetInterfaceObject("AutoCAD.AcCmColor.16");
  c->SetRGB(255, 255, 0);
  EXPECT_EQ(c->Red(), 255);
  EXPECT_EQ(c->Blue(), 0);
  // Each component must lie in 0..255.
  EXPECT_THROW(c->SetRGB(256, 0, 0), PlatformError);
  EXPECT_THROW(c->SetRGB(0, -1, 0), PlatformError);
  EXPECT_EQ(c->Green(), 255);   // a refused call changes nothing
  EXPECT_THROW(app.GetInterfaceObject("AutoCAD.Application"), PlatformError);

  EXPECT_TRUE(app.IsQuiescent());
  EXPECT_EQ(app.AutoSaveInterval(), 10);
  // An interval of 0 is accepted; only negative values are refused.
  app.SetAutoSaveInterval(0);
  EXPECT_EQ(app.AutoSaveInterval(), 0);
  EXPECT_THROW(app.SetAutoSaveInterval(-1), PlatformError);
  app.SetVisible(false);
  app.SetWindowState(1);
  app.ZoomExtents();
  // ZoomExtents calls are counted, so a test can check how often the export calls it.
  EXPECT_EQ(app.ZoomExtentsCount(), 1);
  EXPECT_EQ(app.WindowState(), 1);
  app.OpenDrawing(drawing().string());
  // Quit records that it was called and leaves no active document.
  app.Quit();
  EXPECT_TRUE(app.QuitCalled());
  EXPECT_EQ(app.ActiveDocument(), nullptr);
}

TEST_F(CadApplication, RefusedEntitiesLeaveTheDrawingUnchanged) {
  DrawingApplication app;
  auto doc = app.OpenDrawing(drawing().string());
  auto ms = doc->GetModelSpace();
  const double nan = std::nan("");
  EXPECT_THROW(ms->Add3DPoly({1, 2, 3}), PlatformError);              // one vertex
  EXPECT_THROW(ms->Add3DPoly({1, 2, 3, 4}), PlatformError);           // not 3 per vertex
  EXPECT_THROW(ms->AddPoint({nan, 0, 0}), PlatformError);
  EXPECT_THROW(ms->AddText("x", {0, 0, 0}, nan), PlatformError);
  // tri holds three vertices as x, y, z triples; faces are groups of four one-based vertex
  // indexes, so 4 is beyond tri.
  const std::vector<double> tri{0, 0, 0, 1, 0, 0, 0, 1, 0};
  EXPECT_THROW(ms->AddPolyfaceMesh(tri, {1, 2, 4, 4}), PlatformError);   // no vertex 4
  EXPECT_THROW(ms->AddPolyfaceMesh(tri, {1, 0, 3, 3}), PlatformError);   // corner 2 missing
  EXPECT_THROW(ms->AddPolyfaceMesh(tri, {1, 2, 3}), PlatformError);      // not 4 per face
  EXPECT_THROW(ms->AddPolyfaceMesh(tri, {}), PlatformError);
  // None of the refused calls changed the drawing, so it still counts as saved.
  EXPECT_TRUE(doc->Saved());
  auto mesh = ms->AddPolyfaceMesh(tri, {1, -2, 3, 0});   // hidden edge, triangle
  EXPECT_FALSE(mesh->Handle().empty());
}

TEST_F(CadApplication, HandlesIncreaseAndTheSeedFollows) {
  DrawingApplication app;
  auto doc = app.OpenDrawing(drawing().string());
  auto ms = doc->GetModelSpace();
  // Handles are hexadecimal text and are turned into numbers for the arithmetic below.
  auto value = [](const std::string& hex) { return std::stoull(hex, nullptr, 16); };
  const auto seed0 = value(dvp::ToText(doc->GetVariable("HANDSEED")));
  auto a = value(ms->AddPoint({0, 0, 0})->Handle());
  auto poly = value(ms->Add3DPoly({0, 0, 0, 1, 1, 1, 2, 2, 2})->Handle());
  auto b = value(ms->AddPoint({0, 0, 0})->Handle());
  // The first new entity takes the HANDSEED value; a point uses one handle and a 3D polyline with
  // 3 vertices uses five, so b = a + 6.
  EXPECT_EQ(a, seed0);
  EXPECT_EQ(poly, a + 1);
  EXPECT_EQ(b, poly + 5);   // polyline, 3 vertices, SEQEND
  doc->Save();
  auto again = DrawingApplication().OpenDrawing(drawing().string());
  // After the save, HANDSEED read back is one past the last handle used, so the next entity cannot
  // reuse b.
  EXPECT_EQ(value(dvp::ToText(again->GetVariable("HANDSEED"))), b + 1);
  EXPECT_GT(value(again->GetModelSpace()->AddPoint({0, 0, 0})->Handle()), b);
}

TEST_F(CadApplication, SavingIsAtomicAndFailuresAreReported) {
  DrawingApplication app;
  auto doc = app.OpenDrawing(drawing().string());
  const std::string before = dxftest::ReadFile(drawing());
  doc->GetModelSpace()->AddPoint({1, 1, 1});
  // SaveAs into a missing folder gives the same refusal as SaveFile with 'the drawing' inserted,
  // and it carries the path-not-found error number.
  try {
    doc->SaveAs((dir_ / "no" / "such" / "folder.dxf").string());
    FAIL() << "saved into a missing folder";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.description(), "Cannot save the drawing '" + (dir_ / "no" / "such" / "folder.dxf").string() +
                                   "': the folder '" + (dir_ / "no" / "such").string() + "' does not exist");
    EXPECT_EQ(e.number(), dvp::errnum::kPathNotFound);
  }
  // The failed SaveAs leaves the document unsaved and bound to its old file, leaves that file
  // unchanged, and leaves no temporary in the folder.
  EXPECT_FALSE(doc->Saved());
  EXPECT_EQ(doc->FullName(), drawing().string());   // still bound to its own file
  EXPECT_EQ(dxftest::ReadFile(drawing()), before);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".saving-"), std::string::npos) << entry.path();
}

TEST_F(CadApplication, InjectedFaultsFailTheNamedMemberOnly) {
  DrawingApplication app;
  auto doc = app.OpenDrawing(drawing().string());
  auto ms = doc->GetModelSpace();
  // One member is armed at a time with the same text, and the call to that member must throw
  // exactly that description.
  const char* members[] = {"ModelSpace.AddPoint", "Document.SaveAs", "Layers.Add", "Color.SetRGB",
                           "Document.Saved", "Application.ActiveDocument"};
  for (const char* member : members) {
    SCOPED_TRACE(member);
    dvp::faults::Arm(member, "Call was rejected by callee.");
    try {
      std::string m = member;
      if (m == "ModelSpace.AddPoint") ms->AddPoint({0, 0, 0});
      if (m == "Document.SaveAs") doc->SaveAs((dir_ / "x.dxf").string());
      if (m == "Layers.Add") doc->GetLayers()->Add("L");
      if (m == "Color.SetRGB") app.GetInterfaceObject(dvp::cad::kColorProgId)->SetRGB(1, 2, 3);
      if (m == "Document.Saved") (void)doc->Saved();
      if (m == "Application.ActiveDocument") (void)app.ActiveDocument();
      ADD_FAILURE() << "no fault";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.description(), "Call was rejected by callee.");
    }
  }
  // The armed SaveAs wrote no file, the armed Layers.Add added no layer, and the armed AddPoint
  // left the drawing saved.
  EXPECT_FALSE(fs::exists(dir_ / "x.dxf"));
  EXPECT_EQ(doc->GetLayers()->Count(), 1);
  EXPECT_TRUE(doc->Saved());   // nothing was added
}
