// SPDX-License-Identifier: GPL-3.0-or-later
// The add-in's own windows under the windowed view, driven with real mouse and key events on the
// offscreen platform: clicks, keys through the filters, Tab and Enter, a pop-up menu pick, the
// hover button's looks, handler errors; and one table of user actions run through the scripted
// view and the windowed view that must leave the same saved settings.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <map>
#include <memory>

#include "qt_run.h"
#include "data/frmMain.h"
#include "dialogs/ControlKS2.h"
#include "dialogs/frmText.h"
#include "dvp/error.h"
#include "dvp/drawing_app.h"
#include "dvq/qt_view.h"
#include "export/Terrain.h"
#include "dvq/sheet_window.h"
#include "ui_driver.h"

namespace {

using dvtest::QtRun;
using dvtest::Soon;

TEST_F(QtRun, KeysGoThroughTheScaleFilter) {
  RunQt({"select txtScale", "type txtScale 1a.2.5-", "key txtScale Backspace", "type txtScale 7", "show",
         "click hovCancel"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  // The letter, the second point and the minus never reach the box.
  EXPECT_EQ(dvtest::Stored("AutoScale"), "1.27");
}

TEST_F(QtRun, TabEnterAndClicksInThePointStyleDialog) {
  // Enter in the size copies it into the displacement and moves there; Enter there moves to OK;
  // Tab follows the form's order; a click on a figure selects it.
  RunQt({"click hovPStyle", "click Picture1(13)", "select txtSize", "type txtSize 2.5", "key txtSize Enter",
         "probe focus", "probe txtInsert", "type txtInsert 5", "key txtInsert Enter", "probe txtInsert",
         "key hovOK Tab", "probe focus", "click hovOK", "click hovCancel"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(probes["txtInsert"], "2.55");
  EXPECT_EQ(probes["focus"], "hovCancel/hovCancel");
  EXPECT_EQ(dvtest::Stored("PDSize"), "2.5");
  EXPECT_EQ(dvtest::Stored("TxtInsert"), "2.55");
  EXPECT_EQ(dvtest::Stored("PDMode"), "3");
  EXPECT_EQ(dvtest::Stored("PDSurround"), "2");

  Reset();
  // Closed without OK, the dialog keeps the settings as they were.
  RunQt({"click hovPStyle", "click Picture1(13)", "select txtSize", "type txtSize 2.5", "key txtSize Enter",
         "probe focus"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(probes["focus"], "txtInsert/txtInsert");
  EXPECT_EQ(dvtest::Stored("PDSize"), "1.0");
  EXPECT_EQ(dvtest::Stored("PDMode"), "0");
}

TEST_F(QtRun, PopUpMenuPickChecksTheItemAndShowsTheMode) {
  RunQt({"click hovGlobe", "menu mnuBound", "probe Label5", "click chkConnect", "click hovCancel"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(dvtest::Stored("Delaunay"), "010");
  EXPECT_EQ(dvtest::Stored("Connect"), "1");
  EXPECT_EQ(probes["Label5"], "boundary faces");
}

// The same user actions through both views leave the same settings.
TEST_F(QtRun, BothViewsSaveTheSameSettings) {
  const std::vector<std::vector<std::string>> scenarios = {
      {"select txtScale", "type txtScale 0.5", "click chkConnect", "click chkLayers", "click hovCancel"},
      {"click hovGlobe", "menu mnuNo", "click hovGlobe", "menu mnuAll", "click hovCancel"},
      {"answer color 00FF80", "click hovColor", "click chkLayers", "click hovColor", "click hovCancel"},
      {"click hovPStyle", "click Picture1(19)", "select txtSize", "type txtSize 1.2.3", "click txtInsert",
       "type txtInsert 9", "click hovOK", "click hovCancel"},
      {"click hovPStyle", "select txtSize", "key txtSize Backspace", "type txtSize 0", "click hovOK",
       "answer message OK", "click hovCancel", "click hovCancel"},
      {"click hovPText", "click chkCoords(1)", "click chkCoords(2)", "click chkCoords(0)", "select txtDecimals",
       "type txtDecimals 47", "click hovOK2", "click hovCancel"},
      {"click hovPText", "click chkCoords(3)", "click chkCoords(2)", "select txtDecimals", "key txtDecimals Backspace",
       "key txtDecimals Tab", "click hovOK2", "click hovCancel"},
      {"Survey", "answer range B:D", "click hovSet", "click hovCancel"},
      {"click hovGlobe", "menu mnuTerrain", "click hovSurface", "type txtMaxEdge 12.5", "type txtBreaklines KERB, toe",
       "type txtDatum -3.5", "click chk3DFace", "click hovOK3", "click hovSurface", "select txtMajor",
       "key txtMajor Backspace", "click hovOK3", "answer message OK", "click hovCancel3", "click hovCancel"},
  };
  for (const auto& scenario : scenarios) {
    std::vector<std::string> lines = scenario;
    const bool survey = lines.front() == "Survey";
    if (survey) {
      lines.erase(lines.begin());
      Survey(20);
    }
    Reset();
    Run(lines);
    EXPECT_EQ(scriptErrors, 0) << lines[0];
    const auto scripted = Saved();
    const std::string scriptedArea = dv::DataArea ? dv::DataArea->Address() : "none";

    Reset();
    RunQt(lines);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(Saved(), scripted) << "scenario starting with " << lines[0];
    EXPECT_EQ(dv::DataArea ? dv::DataArea->Address() : "none", scriptedArea) << lines[0];
  }
}

// The terrain surface chosen in the 3-D option menu and set in the Surface dialog through the
// real windows, then exported: the drawing gets the surface and its contours, and the figures
// are there for the drawing window's status line.
TEST_F(QtRun, TerrainSurfaceFromTheMenuAndTheSurfaceDialog) {
  const char* heads[] = {"ID", "X", "Y", "Z", "Description"};
  for (int c = 1; c <= 5; ++c) Cell(1, c, heads[c - 1]);
  for (int i = 0; i < 36; ++i) {
    const double x = (i % 6) * 10 + (i * 37 % 7) * 0.3, y = (i / 6) * 10 + (i * 53 % 5) * 0.4;
    std::string id = "P";
    id += std::to_string(i + 1);
    Cell(i + 2, 1, id);
    Cell(i + 2, 2, 482000 + x);
    Cell(i + 2, 3, 5411000 + y);
    Cell(i + 2, 4, 100 + 0.1 * x + 0.05 * y);
  }
  auto cad = dvp::cad::CreateDrawingApplication();
  dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(std::shared_ptr<dvp::cad::Application>(cad)));
  dv::TakeSurfaceReport();
  RunQt({"answer range B:D", "click hovSet", "click hovGlobe", "menu mnuTerrain", "probe Label5", "click hovSurface",
         "select txtInterval", "key txtInterval Backspace", "type txtInterval 0.5", "select txtMajor",
         "type txtMajor 4", "select txtDatum", "key txtDatum Backspace", "type txtDatum -1a02", "probe txtDatum",
         "click chk3DFace", "click hovOK3", "click hovExport"});
  dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(probes["Label5"], "terrain surface");
  EXPECT_EQ(probes["txtDatum"], "-102");
  EXPECT_EQ(dvtest::Stored("Delaunay"), "001");
  EXPECT_EQ(dvtest::Stored("TerrainSurface"), "1");
  EXPECT_EQ(dvtest::Stored("ContourInterval"), "0.5");
  EXPECT_EQ(dvtest::Stored("MajorEvery"), "4");
  EXPECT_EQ(dvtest::Stored("TinFaces"), "3dface");

  const std::string drawing = dvp::cad::DrawingText(cad->ActiveDocument());
  for (const char* part : {"DvSurface1", "DvContour1", "DvMajor1", "3DFACE", "LWPOLYLINE"})
    EXPECT_NE(drawing.find(part), std::string::npos) << part;
  const dv::SurfaceReport report = dv::TakeSurfaceReport();
  ASSERT_EQ(report.figures.size(), 2u);
  EXPECT_EQ(report.figures[0].rfind("surface: 36 points, ", 0), 0u) << report.figures[0];
  EXPECT_EQ(report.figures[1].rfind("volume against datum -102: above ", 0), 0u) << report.figures[1];
}

TEST_F(QtRun, HoverButtonSwapsItsLookAsThePointerComesAndGoes) {
  view = std::make_shared<dvq::QtView>();
  dvp::ui::SetView(view);
  dv::frmText form;
  int outs = 0;
  form.hovOK2.MouseOut = [&] { ++outs; };
  form.ShowModeless();
  QWidget* button = view->WidgetOf(form.hovOK2);
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(button->window()));
  EXPECT_EQ(form.hovOK2.ShownPicture(), "btn_ok_out");

  QTest::mouseMove(button, button->rect().center());
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.hovOK2.ShownPicture() == "btn_ok_over"; }, 2000));
  EXPECT_TRUE(form.hovOK2.Timer1().Enabled);

  // The pointer leaves fast, past the window: the timer notices and puts the normal look back.
  QCursor::setPos(button->mapToGlobal(QPoint(-300, -300)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form.hovOK2.ShownPicture() == "btn_ok_out"; }, 2000));
  QTest::qWait(60);
  EXPECT_EQ(outs, 1);
  EXPECT_FALSE(form.hovOK2.Timer1().Enabled);
  form.Unload();
  EXPECT_EQ(view->WindowOf(form), nullptr);
}

TEST_F(QtRun, TheColourButtonShowsTheLayerColour) {
  view = std::make_shared<dvq::QtView>();
  view->ShowColorOn("hovColor", [] { return std::optional<std::int32_t>(0x0000FF); });   // red, as a COLORREF
  dvp::ui::SetView(view);
  dv::frmMain& form = dv::CreateMainForm();
  form.ShowModeless();
  QWidget* button = view->WidgetOf(form.hovColor);
  ASSERT_NE(button, nullptr);
  auto foot = [button] { return button->grab().toImage().pixelColor(button->width() / 2, button->height() - 4); };
  EXPECT_EQ(foot(), QColor(255, 0, 0));
  // A colour confirmed in the colour dialog shows at once.
  Soon([] {
    if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
      dialog->setCurrentColor(QColor(0, 200, 0));
      dialog->accept();
    }
  });
  dvp::ui::ChooseColorRecord cc;
  cc.rgbResult = 0x0000FF;
  cc.Flags = dvp::ui::CC_RGBINIT;
  ASSERT_TRUE(dvp::ui::ChooseColorA(cc));
  EXPECT_EQ(foot(), QColor(0, 200, 0));
  form.Unload();
}

// A small form whose button fails, for the error paths of the view.
class FailingForm : public dvp::ui::Form {
 public:
  FailingForm() : Form("frmFailing", "Failing"), Label1(*this, "Label1", "before"), hovGo(*this, "hovGo") {
    hovGo.Move(240, 600, 360, 360);
    hovGo.Click = [] { throw dvp::PlatformError("Object required", 424); };
  }
  dvp::ui::Label Label1;
  dv::ControlKS2 hovGo;
};

TEST_F(QtRun, AnErrorInAHandlerLeavesShowModalAsUnderTheScriptedView) {
  view = std::make_shared<dvq::QtView>();
  dvp::ui::SetView(view);
  FailingForm form;
  Soon([&] { dvtest::ClickWidget(view->WidgetOf(form.hovGo)); });
  try {
    form.ShowModal();
    ADD_FAILURE() << "ShowModal returned without the handler's error";
  } catch (const dvp::PlatformError& e) {
    EXPECT_EQ(e.number(), 424);
    EXPECT_EQ(e.description(), "Object required");
  }
  EXPECT_FALSE(form.IsShown());
  EXPECT_EQ(view->WindowOf(form), nullptr);

  // Shown without a loop of its own, the error is shown to the user and the window stays.
  form.ShowModeless();
  std::string shown;
  Soon([&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown = box->text().toStdString();
      box->accept();
    }
  });
  dvtest::ClickWidget(view->WidgetOf(form.hovGo));
  EXPECT_EQ(shown, "Run-time error 424: Object required");
  EXPECT_TRUE(form.IsShown());

  // A change of the model shows at once, without a user event.
  form.Label1.Caption = "after\r\ntwo lines";
  form.Label1.Refresh();
  EXPECT_EQ(static_cast<QLabel*>(view->WidgetOf(form.Label1))->text(), "after\ntwo lines");
  form.Unload();
}

TEST_F(QtRun, ClosingTheWindowUnloadsTheForm) {
  view = std::make_shared<dvq::QtView>();
  dvp::ui::SetView(view);
  dv::frmText form;
  Soon([&] { view->WindowOf(form)->close(); });
  form.ShowModal();
  EXPECT_FALSE(form.IsShown());
  // A form shown twice at once is refused, as the scripted view refuses it.
  form.ShowModeless();
  EXPECT_THROW(form.ShowModal(), dvp::PlatformError);
  form.Unload();
}

}  // namespace
