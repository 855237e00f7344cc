// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer on small drawings: point figures of every PDMODE at the expected pixels, the
// three meanings of PDSIZE, mesh edges at survey coordinates, texts, hidden layers, and lines
// far outside the picture at a deep zoom.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/dxf_scene.h"
#include "drawing/render.h"
#include "drawing/renderer.h"
#include "dxf_fixture.h"
#include "qt_app.h"

namespace dvq::drawing {
namespace {

using dvtest::Dxf;

constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00;
constexpr int kSize = 200;

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { dvtest::QtApp(); }

  // Renders `scene` at `view` into a kSize x kSize picture, every layer shown unless `shown`.
  QImage Render(const Scene& scene, const ViewState& view, std::vector<char> shown = {}) {
    if (shown.empty()) shown.assign(scene.layers.size(), 1);
    QImage image(kSize, kSize, QImage::Format_RGB32);
    QPainter p(&image);
    Renderer r;
    r.Render(p, image.size(), scene, view, shown);
    return image;
  }

  // True when a pixel of colour `c` lies within `radius` pixels of (x, y).
  static bool Near(const QImage& im, double x, double y, QRgb c, int radius = 1) {
    const int cx = static_cast<int>(std::lround(x)), cy = static_cast<int>(std::lround(y));
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        int px = cx + dx, py = cy + dy;
        if (px >= 0 && py >= 0 && px < im.width() && py < im.height() && im.pixel(px, py) == c) return true;
      }
    return false;
  }
  static int Count(const QImage& im, QRgb c) {
    int n = 0;
    for (int y = 0; y < im.height(); ++y)
      for (int x = 0; x < im.width(); ++x) n += im.pixel(x, y) == c;
    return n;
  }
};

// One red point at (50, 50), shown at (100, 100) of the picture (scale 2).
Scene OnePoint(int pdmode, double pdsize) {
  Dxf d;
  d.header = "9|$ACADVER|1|AC1018|9|$PDMODE|70|" + std::to_string(pdmode) + "|9|$PDSIZE|40|" + std::to_string(pdsize);
  d.entities = "0|POINT|8|0|62|1|10|50|20|50|30|0";
  return ReadScene(d.Text());
}

const ViewState kView{{50, 50}, 2};

// Every figure of the point style dialog: index = 5 * surround + figure, PDMODE = figure + 32 *
// surround. Probes at the size's half h = 20 pixels around the centre, each touched by one
// part of the figures only.
TEST_F(RendererTest, AllTwentyPointFiguresAtTheirPixels) {
  const double c = 100, h = 20;
  struct Probe {
    const char* what;
    double x, y;
  };
  const Probe centre{"centre", c, c}, arm{"plus arm", c + h / 2, c}, diagonal{"cross arm", c + h / 2, c - h / 2},
      up{"upward stroke", c, c - h / 2}, down{"downward arm", c, c + h / 2},
      circle{"circle", c + h * std::cos(0.5236), c - h * std::sin(0.5236)}, square{"square", c + h, c - h / 2};
  for (int index = 0; index < 20; ++index) {
    const int figure = index % 5, surround = index / 5;
    const int pdmode = figure + 32 * surround;
    SCOPED_TRACE("figure " + std::to_string(index) + ", PDMODE " + std::to_string(pdmode));
    QImage im = Render(OnePoint(pdmode, 20), kView);   // PDSIZE 20 units = 40 pixels
    const std::vector<std::pair<Probe, bool>> expect = {
        {centre, figure != 1},
        {arm, figure == 2},
        {down, figure == 2},
        {diagonal, figure == 3},
        {up, figure == 2 || figure == 4},
        {circle, surround == 1 || surround == 3},
        {square, surround == 2 || surround == 3},
    };
    for (const auto& [probe, on] : expect) EXPECT_EQ(Near(im, probe.x, probe.y, kRed), on) << probe.what;
  }
}

TEST_F(RendererTest, PointSizeInUnitsOrPercentOfTheView) {
  struct Case {
    double pdsize;
    double half_pixels;   // half the figure's width in the 200-pixel picture at scale 2
  } cases[] = {
      {10, 10},    // 10 units
      {-20, 20},   // 20 % of the picture height: 40 pixels
      {0, 5},      // 5 % of the picture height
  };
  for (const auto& k : cases) {
    SCOPED_TRACE("PDSIZE " + std::to_string(k.pdsize));
    QImage im = Render(OnePoint(2, k.pdsize), kView);   // a plus
    EXPECT_TRUE(Near(im, 100 + k.half_pixels - 1, 100, kRed, 0));
    EXPECT_FALSE(Near(im, 100 + k.half_pixels + 2, 100, kRed, 1));
    EXPECT_TRUE(Near(im, 100, 100 - k.half_pixels + 1, kRed, 0));
  }
  EXPECT_DOUBLE_EQ(PointSizePixels(-20, 2, 200), 40);
}

TEST_F(RendererTest, MeshEdgesAtSurveyCoordinatesAndHiddenLayers) {
  Dxf d;
  d.layers = "0|LAYER|2|0|70|0|62|7|0|LAYER|2|Surface|70|0|62|3";
  // One triangle (10,10) (40,10) (10,40) relative to a survey origin, as a polyface mesh.
  const double ox = 482000, oy = 5411000;
  auto v = [&](double x, double y) {
    return "|0|VERTEX|8|Surface|10|" + std::to_string(ox + x) + "|20|" + std::to_string(oy + y) + "|30|100|70|192";
  };
  d.entities = "0|POLYLINE|8|Surface|66|1|10|0|20|0|30|0|70|64|71|3|72|1" + v(10, 10) + v(40, 10) + v(10, 40) +
               "|0|VERTEX|8|Surface|10|0|20|0|30|0|70|128|71|1|72|2|73|3|74|3|0|SEQEND|8|Surface";
  Scene s = ReadScene(d.Text());
  const ViewState view{{ox + 50, oy + 50}, 2};
  QImage im = Render(s, view);
  // Picture of (x, y): (2x, 200 - 2y) relative to the origin.
  EXPECT_TRUE(Near(im, 50, 180, kGreen)) << "the bottom edge";
  EXPECT_TRUE(Near(im, 50, 150, kGreen)) << "the slanted edge";
  EXPECT_TRUE(Near(im, 20, 130, kGreen)) << "the left edge";
  EXPECT_FALSE(Near(im, 30, 170, kGreen)) << "inside the triangle";

  // The layer list's box off: nothing of the mesh is drawn.
  std::vector<char> shown(s.layers.size(), 1);
  shown[1] = 0;
  EXPECT_EQ(Count(Render(s, view, shown), kGreen), 0);
}

TEST_F(RendererTest, LayersOffOrFrozenInTheDrawingStartHidden) {
  Dxf d;
  d.layers = "0|LAYER|2|0|70|0|62|7|0|LAYER|2|Off|70|0|62|-1|0|LAYER|2|Frozen|70|1|62|1";
  d.entities = "0|LINE|8|Off|10|0|20|50|30|0|11|100|21|50|31|0|0|LINE|8|Frozen|10|50|20|0|30|0|11|50|21|100|31|0";
  Scene s = ReadScene(d.Text());
  QImage picture = RenderScene(s, QSize(kSize, kSize));
  EXPECT_EQ(Count(picture, kRed), 0);
  EXPECT_GT(Count(Render(s, kView), kRed), 100);   // the same lines with every layer shown
}

TEST_F(RendererTest, TextsAtTheirInsertionPointAndHeight) {
  Dxf d;
  d.entities = "0|TEXT|8|0|62|2|10|20|20|60|30|0|40|10|1|HEHEH";
  Scene s = ReadScene(d.Text());
  QImage im = Render(s, kView);
  // Insertion point (20, 60) is the picture's (40, 80); capitals 20 pixels tall above it.
  auto ink = [&](int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += qRed(im.pixel(x, y)) > 128 && qGreen(im.pixel(x, y)) > 128 && qBlue(im.pixel(x, y)) < 100;
    return n;
  };
  EXPECT_GT(ink(40, 60, 60, 81), 20) << "the first letter above the baseline";
  EXPECT_EQ(ink(0, 0, 200, 55), 0) << "nothing well above the capitals";
  EXPECT_EQ(ink(0, 86, 200, 200), 0) << "nothing below the baseline (capitals only)";
  EXPECT_EQ(ink(0, 0, 36, 200), 0) << "nothing left of the insertion point";

  // Too small to read at this zoom: left out.
  QImage small = Render(s, ViewState{{50, 50}, 0.2});
  EXPECT_EQ(Count(small, 0xFFFFFF00), 0);
}

TEST_F(RendererTest, FillsLieUnderLinesAndTexts) {
  // The line comes first in the drawing, the solid hatch over it after: the line still shows.
  Dxf d;
  d.entities = "0|LINE|8|0|62|3|10|0|20|50|30|0|11|100|21|50|31|0"
               "|0|HATCH|8|0|62|1|10|0|20|0|30|0|2|SOLID|70|1|71|0|91|1|92|3|72|0|73|1|93|4"
               "|10|10|20|10|10|90|20|10|10|90|20|90|10|10|20|90|97|0|75|0|76|1|98|0";
  Scene s = ReadScene(d.Text());
  QImage im = Render(s, kView);
  EXPECT_TRUE(Near(im, 100, 100, kGreen, 0)) << "the line across the fill";
  EXPECT_TRUE(Near(im, 60, 60, kRed, 0)) << "the fill";
  EXPECT_FALSE(Near(im, 15, 15, kRed, 1)) << "outside the fill";
}

TEST_F(RendererTest, LinesFarOutsideThePictureAtADeepZoom) {
  Dxf d;
  d.entities = "0|LINE|8|0|62|1|10|-1000000|20|50|30|0|11|1000000|21|50|31|0"
               "|0|ARC|8|0|62|3|10|0|20|0|30|0|40|1000000|50|0|51|180";
  Scene s = ReadScene(d.Text());
  // A thousand pixels a unit: the line's ends lie a billion pixels away.
  QImage im = Render(s, ViewState{{0, 50}, 1000});
  for (int x = 0; x < kSize; x += 20) EXPECT_EQ(im.pixel(x, 100), kRed) << x;
  // The top of the huge arc passes through (0, 1000000).
  im = Render(s, ViewState{{0, 1000000}, 1000});
  EXPECT_TRUE(Near(im, 100, 100, kGreen, 1));

  // A construction line and a huge solid far out: clipped to the picture, still in place.
  d.entities = "0|XLINE|8|0|62|1|10|-1000000|20|50|30|0|11|1|21|0|31|0"
               "|0|SOLID|8|0|62|3|10|-1000000|20|-1000000|30|0|11|1000000|21|-1000000|31|0"
               "|12|-1000000|22|49.95|32|0|13|1000000|23|49.95|33|0";
  s = ReadScene(d.Text());
  im = Render(s, ViewState{{0, 50}, 1000});
  for (int x = 0; x < kSize; x += 20) {
    EXPECT_EQ(im.pixel(x, 100), kRed) << x;
    EXPECT_EQ(im.pixel(x, kSize - 1), kGreen) << x;   // the solid's top edge at y 49.95: row 150
    EXPECT_NE(im.pixel(x, 140), kGreen) << x;
  }
}

}  // namespace
}  // namespace dvq::drawing
