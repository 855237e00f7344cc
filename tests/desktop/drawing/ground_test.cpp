// SPDX-License-Identifier: GPL-3.0-or-later
// Ground surfaces in the drawing window: a TIN layer (3DFACE entities or a polyface mesh on a
// DvSurface layer) is shaded in the ramp's colours by elevation, with hill shading that can be
// turned off and a legend, under its contours and points; its edges show only once its triangles
// are large on screen; the status line gives the surface's elevation under the pointer.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <string>

#include "drawing/drawing_canvas.h"
#include "drawing/drawing_window.h"
#include "drawing/dxf_scene.h"
#include "drawing/ground_shading.h"
#include "drawing/render.h"
#include "drawing/renderer.h"
#include "dxf_fixture.h"
#include "qt_app.h"

namespace dvq::drawing {
namespace {

using dvtest::Dxf;

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kGrey = 0xFF808080;

// A plane rising eastwards, z = 10 + x / 10 over 0..100 x 0..100, as `cells` x `cells` squares
// of two 3DFACE triangles each (or one polyface mesh) on DvSurface1 (grey edges); a red contour
// along x = 50 (z = 15) on DvContour1 and a green point on Dorvane1.
std::string Plane(int cells, bool mesh = false) {
  Dxf d;
  d.layers = "0|LAYER|2|DvSurface1|70|0|62|8|0|LAYER|2|DvContour1|70|0|62|1|0|LAYER|2|Dorvane1|70|0|62|3";
  const double step = 100.0 / cells;
  auto z = [](double x) { return 10 + x / 10; };
  auto v = [&](int k, double x, double y) {
    return "|1" + std::to_string(k) + "|" + std::to_string(x) + "|2" + std::to_string(k) + "|" + std::to_string(y) +
           "|3" + std::to_string(k) + "|" + std::to_string(z(x));
  };
  std::string e;
  if (mesh) {
    e = "0|POLYLINE|8|DvSurface1|66|1|70|64|71|" + std::to_string((cells + 1) * (cells + 1)) + "|72|" +
        std::to_string(2 * cells * cells);
    for (int j = 0; j <= cells; ++j)
      for (int i = 0; i <= cells; ++i)
        e += "|0|VERTEX|8|DvSurface1" + v(0, i * step, j * step) + "|70|192";
    auto n = [&](int i, int j) { return std::to_string(j * (cells + 1) + i + 1); };
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        e += "|0|VERTEX|8|DvSurface1|10|0|20|0|30|0|70|128|71|" + n(i, j) + "|72|" + n(i + 1, j) + "|73|" +
             n(i + 1, j + 1) + "|74|" + n(i + 1, j + 1);
        e += "|0|VERTEX|8|DvSurface1|10|0|20|0|30|0|70|128|71|" + n(i, j) + "|72|" + n(i + 1, j + 1) + "|73|" +
             n(i, j + 1);
      }
    e += "|0|SEQEND|8|DvSurface1|";
  } else {
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        const double x0 = i * step, y0 = j * step, x1 = x0 + step, y1 = y0 + step;
        e += "0|3DFACE|8|DvSurface1" + v(0, x0, y0) + v(1, x1, y0) + v(2, x1, y1) + v(3, x1, y1) + "|";
        e += "0|3DFACE|8|DvSurface1" + v(0, x0, y0) + v(1, x1, y1) + v(2, x0, y1) + v(3, x0, y1) + "|";
      }
  }
  e += "0|LWPOLYLINE|8|DvContour1|90|2|70|0|38|15|10|50|20|0|10|50|20|100|0|POINT|8|Dorvane1|10|25|20|25|30|12.5";
  d.entities = e;
  return d.Text();
}

// Within a step of the ramp's colour for a part `t` of the way up.
bool RampNear(QRgb got, double t) {
  const QRgb want = RampColour(t);
  return std::abs(qRed(got) - qRed(want)) <= 3 && std::abs(qGreen(got) - qGreen(want)) <= 3 &&
         std::abs(qBlue(got) - qBlue(want)) <= 3;
}

class GroundTest : public ::testing::Test {
 protected:
  void SetUp() override { dvtest::QtApp(); }
};

TEST_F(GroundTest, ReadsTheSurfaceFromFacesOrAMeshOnItsLayer) {
  for (bool mesh : {false, true}) {
    const Scene s = ReadScene(Plane(4, mesh));
    ASSERT_EQ(s.grounds.size(), 1u) << mesh;
    const Ground& g = s.grounds[0];
    EXPECT_EQ(s.layers[static_cast<size_t>(g.layer)].name, "DvSurface1");
    EXPECT_EQ(g.surface->triangles().size(), 32u);
    EXPECT_DOUBLE_EQ(g.z_min, 10);
    EXPECT_DOUBLE_EQ(g.z_max, 20);
    EXPECT_NEAR(*g.surface->ElevationAt(37.5, 80), 13.75, 1e-12);
    EXPECT_FALSE(g.surface->ElevationAt(101, 50).has_value());
  }
  // Faces on other layers, or inside a block, are no ground.
  Dxf d;
  d.entities = "0|3DFACE|8|Faces|10|0|20|0|30|0|11|1|21|0|31|0|12|0|22|1|32|1|13|0|23|1|33|1";
  EXPECT_TRUE(ReadScene(d.Text()).grounds.empty());
}

TEST_F(GroundTest, ShadedInTheRampsColoursUnderItsContoursAndPointsWithALegend) {
  const Scene scene = ReadScene(Plane(40));
  const QSize size(500, 400);
  const QImage flat = RenderScene(scene, size, 1, false, false);
  const ViewState view = ViewState::Fit(scene.extents, QSizeF(size));
  // Inside the surface every pixel has the ramp's colour of the elevation under it.
  int checked = 0;
  for (double x : {5.0, 20.0, 35.0, 65.0, 80.0, 95.0})
    for (double y : {10.0, 50.0, 90.0}) {
      const QPointF p = view.ToScreen({x, y}, QSizeF(size));
      const QRgb got = flat.pixel(static_cast<int>(p.x()), static_cast<int>(p.y()));
      const double t = (x - 0) / 100;   // z = 10 + x / 10 over 10..20
      EXPECT_TRUE(RampNear(got, t)) << x << "," << y << " " << std::hex << got;
      ++checked;
    }
  EXPECT_EQ(checked, 18);
  // The contour and the point lie over the shading; the grey edges are left out at this size.
  const QPointF contour = view.ToScreen({50, 50}, QSizeF(size));
  EXPECT_EQ(flat.pixel(static_cast<int>(contour.x()), static_cast<int>(contour.y())), kRed);
  const QPointF point = view.ToScreen({25, 25}, QSizeF(size));
  bool green = false;
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy)
      green = green || flat.pixel(static_cast<int>(point.x()) + dx, static_cast<int>(point.y()) + dy) == kGreen;
  EXPECT_TRUE(green);
  int grey = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) grey += flat.pixel(x, y) == kGrey;
  EXPECT_EQ(grey, 0);
  // The legend in the lower right corner shows the ramp from its top to its bottom.
  int top = 0, bottom = 0;
  for (int y = size.height() - 200; y < size.height(); ++y)
    for (int x = size.width() - 120; x < size.width(); ++x) {
      top += flat.pixel(x, y) == (RampColour(1) | 0xFF000000u);
      bottom += flat.pixel(x, y) == (RampColour(0) | 0xFF000000u);
    }
  EXPECT_GT(top, 5);
  EXPECT_GT(bottom, 5);

  // Hill shading: the plane faces west, towards the light from the north-west, and is lighter
  // than its ramp colour, everywhere alike.
  const QImage shaded = RenderScene(scene, size, 1, false, true);
  const QPointF mid = view.ToScreen({60, 40}, QSizeF(size)), low = view.ToScreen({20, 70}, QSizeF(size));
  auto at = [](const QImage& im, QPointF p) { return im.pixel(static_cast<int>(p.x()), static_cast<int>(p.y())); };
  EXPECT_GT(qGray(at(shaded, mid)), qGray(at(flat, mid)));
  EXPECT_NEAR(static_cast<double>(qGreen(at(shaded, low))) / qGreen(at(flat, low)),
              static_cast<double>(qGreen(at(shaded, mid))) / qGreen(at(flat, mid)), 0.02);

  // Zoomed in until the triangles are large, their edges show.
  const QImage close = RenderScene(scene, size, 12, false, true);
  int edges = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) edges += close.pixel(x, y) == kGrey;
  EXPECT_GT(edges, 100);

  // A ground layer that is hidden is not shaded, and without a shown ground there is no legend.
  std::vector<char> shown(scene.layers.size(), 1);
  shown[static_cast<size_t>(scene.grounds[0].layer)] = 0;
  QImage hidden(size, QImage::Format_RGB32);
  {
    QPainter p(&hidden);
    Renderer().Render(p, size, scene, view, shown);
  }
  EXPECT_EQ(hidden.pixel(static_cast<int>(mid.x()), static_cast<int>(mid.y())), kBackground.rgb());
  EXPECT_EQ(hidden.pixel(size.width() - 40, size.height() - 100), kBackground.rgb());
}

TEST_F(GroundTest, WindowShowsTheElevationUnderThePointerAndTurnsHillShadingOff) {
  auto window = DrawingWindow::FromText(Plane(10, true), "plane.dxf");
  window->resize(900, 600);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  DrawingCanvas* canvas = window->canvas();
  const QPointF at = canvas->view().ToScreen({37.5, 62.5}, QSizeF(canvas->size()));
  QTest::mouseMove(canvas, at.toPoint());
  const Vec2 under = canvas->view().ToDrawing(at.toPoint(), QSizeF(canvas->size()));
  const QString text = window->coordinatesText();
  EXPECT_TRUE(text.contains(QString("   Z %1 (surface)").arg(10 + under.x / 10, 0, 'f', 3))) << text.toStdString();
  QTest::mouseMove(canvas, QPoint(3, canvas->height() / 2));   // beside the surface
  ASSERT_LT(canvas->view().ToDrawing(QPointF(3, canvas->height() / 2.0), QSizeF(canvas->size())).x, 0);
  EXPECT_FALSE(window->coordinatesText().contains("surface")) << window->coordinatesText().toStdString();

  auto* toggle = window->findChild<QAction*>("hillShading");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->isChecked());
  EXPECT_TRUE(canvas->HillShading());
  toggle->setChecked(false);
  EXPECT_FALSE(canvas->HillShading());

  window->ShowSurfaceReport({"surface: 121 points, 200 triangles, plan area 10000.000, surface area 10049.876, "
                             "elevation 10.000 to 20.000"},
                            {"P7 lies at the plan position of P3"});
  auto* label = window->findChild<QLabel*>("surfaceFigures");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().startsWith("surface: 121 points, 200 triangles"));
  EXPECT_TRUE(label->toolTip().contains("P7 lies at the plan position of P3"));
}

}  // namespace
}  // namespace dvq::drawing
