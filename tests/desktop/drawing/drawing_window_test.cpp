// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing window driven as a user drives it (offscreen): wheel zoom about the pointer, drag
// to pan, zoom to extents, the layer list's boxes, the pointer's coordinates in the status line,
// the nearest point's tool tip, and a damaged drawing opened from the window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>

#include "drawing/drawing_canvas.h"
#include "drawing/drawing_window.h"
#include "dvp/drawing_app.h"
#include "dxf_fixture.h"
#include "qt_app.h"

namespace dvq::drawing {
namespace {

using dvtest::Dxf;

// Two survey points with labels as the export writes them, and a red square on layer Frame.
std::string Survey() {
  Dxf d;
  d.header = "9|$ACADVER|1|AC1018|9|$PDMODE|70|3|9|$PDSIZE|40|1";
  d.layers = "0|LAYER|2|0|70|0|62|7|0|LAYER|2|Dorvane1|70|0|62|2|0|LAYER|2|DvText1|70|0|62|2"
             "|0|LAYER|2|Frame|70|0|62|1";
  d.entities =
      "0|POINT|8|Dorvane1|10|100|20|100|30|12.5|0|TEXT|8|DvText1|10|101|20|101|30|12.5|40|1|1|P1  12.5"
      "|0|TEXT|8|DvText1|10|101|20|99|30|12.5|40|1|1|kerb"
      "|0|POINT|8|Dorvane1|10|140|20|120|30|13.25|0|TEXT|8|DvText1|10|141|20|121|30|13.25|40|1|1|P2  13.25"
      "|0|LWPOLYLINE|8|Frame|370|200|90|4|70|1|10|90|20|90|10|150|20|90|10|150|20|130|10|90|20|130";
  return d.Text();
}

class DrawingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dvtest::QtApp();
    // Each test gets a fresh window read from Survey(), so it starts fitted to the drawing's
    // extents and no zoom, pan or layer box carries over from another test.
    window = DrawingWindow::FromText(Survey(), "survey.dxf");
    window->resize(900, 600);
    window->show();
    // Waiting for exposure gives the canvas its real size before the tests map coordinates or grab
    // pixels.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The canvas belongs to the window, so this pointer stays valid only while `window` lives.
    canvas = window->canvas();
  }

  // Both conversions read the canvas's current view and size, so call them after a zoom or pan to
  // get the new positions.
  QPointF Screen(Vec2 p) const { return canvas->view().ToScreen(p, QSizeF(canvas->size())); }
  Vec2 Drawing(QPointF s) const { return canvas->view().ToDrawing(s, QSizeF(canvas->size())); }
  // True when the canvas shows colour `c` within a pixel of drawing point `p`.
  bool ShowsNear(Vec2 p, QRgb c) const {
    QImage im = canvas->grab().toImage();
    // grab() returns device pixels, so a logical point is scaled by the ratio: on a 2x screen,
    // (10, 10) is pixel (20, 20).
    QPointF s = Screen(p) * im.devicePixelRatio();
    // Checking the 3x3 block around the point allows for rounding to whole pixels; the colour must
    // still match exactly, so a blended edge pixel does not count.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (im.pixel(static_cast<int>(std::lround(s.x())) + dx, static_cast<int>(std::lround(s.y())) + dy) == c)
          return true;
    return false;
  }
  void Wheel(QPointF at, int delta) {
    // An angle delta of 120 is one wheel notch, and the pixel delta is zero. sendEvent delivers
    // the event at once, so the view has changed when Wheel returns.
    QWheelEvent e(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &e);
  }

  std::unique_ptr<DrawingWindow> window;
  DrawingCanvas* canvas = nullptr;
};

TEST_F(DrawingWindowTest, OpensZoomedToTheDrawingsExtents) {
  const Box& e = window->scene()->extents;
  // Screen y runs down while drawing y runs up, so the top-right corner `hi` has the smaller
  // screen y; the checks below compare accordingly.
  QPointF lo = Screen({e.x0, e.y0}), hi = Screen({e.x1, e.y1});
  EXPECT_GE(lo.x(), 0);
  EXPECT_LE(hi.x(), canvas->width());
  EXPECT_GE(hi.y(), 0);
  EXPECT_LE(lo.y(), canvas->height());
  // The frame fills the view in one direction at least, up to the margin.
  EXPECT_GT(std::max((hi.x() - lo.x()) / canvas->width(), (lo.y() - hi.y()) / canvas->height()), 0.85);
  EXPECT_EQ(window->windowTitle(), "survey.dxf - Dorvane Rori");
}

TEST_F(DrawingWindowTest, WheelZoomKeepsThePointUnderThePointer) {
  // The point lies off the centre, so a zoom about the view's centre would move it and fail the
  // checks.
  const QPointF at(canvas->width() * 0.3, canvas->height() * 0.7);
  const Vec2 before = Drawing(at);
  const double scale = canvas->view().scale;
  Wheel(at, 120);
  EXPECT_GT(canvas->view().scale, scale * 1.1);
  Vec2 after = Drawing(at);
  // The tolerance scales with the coordinate: near x = 100 it allows 1e-7 drawing units.
  EXPECT_NEAR(after.x, before.x, 1e-9 * std::fabs(before.x));
  EXPECT_NEAR(after.y, before.y, 1e-9 * std::fabs(before.y));
  // Two notches out after one notch in leaves a net notch out, so the scale ends below where it
  // started.
  Wheel(at, -240);
  EXPECT_LT(canvas->view().scale, scale);
  EXPECT_NEAR(Drawing(at).x, before.x, 1e-9 * std::fabs(before.x));
}

TEST_F(DrawingWindowTest, DragPansAndZoomExtentsComesBack) {
  const ViewState fitted = canvas->view();
  const Vec2 grabbed = Drawing(QPointF(300, 300));
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
  // The pan must follow the whole drag, so the total offset of (100, 40) counts, whatever steps it
  // came in.
  QTest::mouseMove(canvas, QPoint(350, 320));
  QTest::mouseMove(canvas, QPoint(400, 340));
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(400, 340));
  // The drawing point that was grabbed is now under the release position.
  Vec2 there = Drawing(QPointF(400, 340));
  EXPECT_NEAR(there.x, grabbed.x, 1e-9);
  EXPECT_NEAR(there.y, grabbed.y, 1e-9);
  EXPECT_FALSE(canvas->view() == fitted);

  // The action is found by its object name, so renaming it breaks this lookup.
  auto* extents = window->findChild<QAction*>("zoomExtents");
  ASSERT_NE(extents, nullptr);
  extents->trigger();
  EXPECT_NEAR(canvas->view().centre.x, fitted.centre.x, 1e-9);
  EXPECT_NEAR(canvas->view().scale, fitted.scale, 1e-12);
}

TEST_F(DrawingWindowTest, LayerListBoxesHideAndShowLayers) {
  QListWidget* list = window->layerList();
  // Survey() defines layers 0, Dorvane1, DvText1 and Frame.
  ASSERT_EQ(list->count(), 4);
  QListWidgetItem* frame = nullptr;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == "Frame") frame = list->item(i);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->checkState(), Qt::Checked);
  // The square's bottom side runs from (90, 90) to (150, 90).
  const Vec2 on_frame{120, 90};   // middle of the square's bottom side
  constexpr QRgb kRed = 0xFFFF0000;
  EXPECT_TRUE(ShowsNear(on_frame, kRed));
  // No events are processed between changing the box and the checks, so the canvas must follow the
  // box at once.
  frame->setCheckState(Qt::Unchecked);
  // The item's UserRole data is the layer index that the canvas uses.
  EXPECT_FALSE(canvas->LayerShown(frame->data(Qt::UserRole).toInt()));
  EXPECT_FALSE(ShowsNear(on_frame, kRed));
  frame->setCheckState(Qt::Checked);
  EXPECT_TRUE(ShowsNear(on_frame, kRed));
}

TEST_F(DrawingWindowTest, ViewMenuShowsLineweights) {
  // The frame's lineweight is 2 mm: 8 pixels wide when shown, one pixel when not.
  auto* toggle = window->findChild<QAction*>("showLineweights");
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->isChecked());
  constexpr QRgb kRed = 0xFFFF0000;
  auto red_beside_the_line = [&] {
    QImage im = canvas->grab().toImage();
    const QPointF s = Screen({120, 90}) * im.devicePixelRatio();
    // The pixel is 3 device pixels below the line: it is outside a one-pixel line but inside one 8
    // pixels wide. The position is truncated here, not rounded as in ShowsNear.
    return im.pixel(static_cast<int>(s.x()), static_cast<int>(s.y()) + 3) == kRed;
  };
  EXPECT_FALSE(red_beside_the_line());
  toggle->trigger();
  EXPECT_TRUE(canvas->LineweightsShown());
  EXPECT_TRUE(red_beside_the_line());
  toggle->trigger();
  EXPECT_FALSE(red_beside_the_line());
}

TEST_F(DrawingWindowTest, StatusLineShowsThePointersCoordinates) {
  QPointF at = Screen({120, 110});
  QTest::mouseMove(canvas, at.toPoint());
  QString text = window->coordinatesText();
  ASSERT_TRUE(text.startsWith("X ")) << text.toStdString();
  QStringList parts = text.split(' ', Qt::SkipEmptyParts);
  ASSERT_EQ(parts.size(), 4);
  // For example, at 10 pixels per drawing unit this allows 0.15 units.
  const double tolerance = 1.5 / canvas->view().scale;   // a pixel or so
  EXPECT_NEAR(parts[1].toDouble(), 120, tolerance);
  EXPECT_NEAR(parts[3].toDouble(), 110, tolerance);
}

TEST_F(DrawingWindowTest, ToolTipNamesTheNearestPoint) {
  // An offset of a few pixels still finds P1. The ID and elevation come from the text "P1  12.5"
  // beside it, and "kerb" comes from the text one unit below.
  EXPECT_EQ(canvas->PointTipAt(Screen({100, 100}) + QPointF(3, -2)), "Point P1\nElevation 12.5\nkerb");
  EXPECT_EQ(canvas->PointTipAt(Screen({140, 120})), "Point P2\nElevation 13.25");
  // The square's centre is more than 20 units from both points.
  EXPECT_EQ(canvas->PointTipAt(Screen({120, 110})), "") << "no point near";
  // A hidden layer's points give no tip.
  QListWidget* list = window->layerList();
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->text() == "Dorvane1") list->item(i)->setCheckState(Qt::Unchecked);
  EXPECT_EQ(canvas->PointTipAt(Screen({100, 100})), "");
}

TEST_F(DrawingWindowTest, ADamagedDrawingIsReportedAndTheWindowKeepsItsDrawing) {
  // The process ID in the name keeps parallel test runs from sharing a file.
  const auto file = std::filesystem::temp_directory_path() / ("dv-damaged-" + std::to_string(::getpid()) + ".dxf");
  { std::ofstream(file) << "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nabc\n"; }
  QString shown;
  // A zero timer runs inside the message box's modal loop; it reads the box's text and closes it.
  // If no modal box is open, `shown` stays empty and the check on its text fails.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown = box->text();
    box->accept();
  });
  // The pointer is compared, so a failed open must keep the very same Scene, not a reloaded copy.
  const Scene* before = window->scene();
  EXPECT_FALSE(window->OpenFile(QString::fromStdString(file.string())));
  std::filesystem::remove(file);
  EXPECT_TRUE(shown.contains(QString::fromStdString(file.string()))) << shown.toStdString();
  EXPECT_TRUE(shown.contains("truncated")) << shown.toStdString();
  EXPECT_EQ(window->scene(), before);
  EXPECT_EQ(window->layerList()->count(), 4);
}

}  // namespace
}  // namespace dvq::drawing

namespace dvq::drawing {
namespace {

// After an export the window shows the drawing as it is in memory, before anything is saved.
TEST(DrawingWindowFromMemory, ShowsWhatTheExportDrewBeforeItIsSaved) {
  dvtest::QtApp();
  auto app = dvp::cad::CreateDrawingApplication();
  auto doc = app->ActiveDocument();
  auto space = doc->GetModelSpace();
  space->AddPoint({100, 200, 12.5});
  space->AddPoint({130, 240, 13.0});
  // The document is unsaved, so the window can only get the drawing through DrawingText.
  ASSERT_FALSE(doc->Saved());
  auto window = DrawingWindow::FromText(dvp::cad::DrawingText(doc), "New drawing");
  EXPECT_EQ(window->scene()->point_count, 2u);
  // x0 comes from the first point and y1 from the second.
  EXPECT_NEAR(window->scene()->extents.x0, 100, 1e-9);
  EXPECT_NEAR(window->scene()->extents.y1, 240, 1e-9);
  EXPECT_TRUE(dvp::cad::DrawingText(nullptr).empty());
}

}  // namespace
}  // namespace dvq::drawing
