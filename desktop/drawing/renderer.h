// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws a scene into a picture: a plan view on a dark background, each batch in its colour,
// only the chunks the view can see, at the detail the zoom needs (arcs with as many segments
// as their size in pixels asks for, lines shorter than a pixel as a dot, texts too small to
// read left out). Filled areas go first, under every line and text, so that a solid hatch
// never hides what the drawing shows over it; construction lines are clipped to the picture.
// Lineweights, when turned on, widen lines to their weight at 96 pixels an inch (at least one
// pixel), as a CAD program shows them on screen. Ground surfaces (drawing/ground_shading.h) lie
// under everything, with their legend over everything; their triangles' edges are drawn only
// once a triangle is large enough on screen to be told apart.
#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QLineF>
#include <QSize>
#include <vector>

#include "drawing/scene.h"
#include "drawing/view_state.h"

namespace dvq::drawing {

inline const QColor kBackground{33, 40, 48};

// Point figure of a PDMODE value at `centre` with `size` pixels (the figure's full width):
// 0 dot, 1 nothing, 2 plus, 3 cross, 4 short upward stroke; +32 circle, +64 square.
void PointFigure(int pdmode, QPointF centre, double size, std::vector<QLineF>& lines, std::vector<QPointF>& dots);

// Pixel size of point figures: PDSIZE > 0 in drawing units, < 0 a percentage of the picture
// height, 0 five percent of it.
double PointSizePixels(double pdsize, double scale, double picture_height);

// Width in pixels of a lineweight (hundredths of a millimetre) when lineweights are shown.
int LineweightPixels(int lineweight);

struct RenderStats {
  std::size_t lines = 0, dots = 0, texts = 0, chunks = 0, fills = 0;
};

class Renderer {
 public:
  // `shown`: one flag per layer of the scene; a batch is drawn when its layer and the layer of
  // its outermost block reference are shown.
  RenderStats Render(QPainter& painter, QSize size, const Scene& scene, const ViewState& view,
                     const std::vector<char>& shown);

  void SetLineweightsShown(bool shown) { lineweights_ = shown; }
  bool LineweightsShown() const { return lineweights_; }
  // Ground surfaces are shaded by elevation under everything else; hill shading (light and
  // shadow of their slopes) is on until turned off.
  void SetHillShading(bool on) { hill_shading_ = on; }
  bool HillShading() const { return hill_shading_; }

 private:
  void AddSegment(QPointF a, QPointF b);
  struct ScreenArc;
  void AddArcPiece(const ScreenArc& arc, double ta, double tb, QPointF pa, QPointF pb, int depth);
  void DrawTexts(QPainter& painter, QSizeF size, const Batch& batch, const Box& visible, const ViewState& view,
                 RenderStats& stats);
  void DrawFills(QPainter& painter, const Batch& batch, const Box& visible, const ViewState& view, QSizeF size,
                 RenderStats& stats);
  void AddRay(const Ray& ray, const ViewState& view, QSizeF size);

  bool lineweights_ = false;
  bool hill_shading_ = true;

  QRectF guard_;   // lines are clipped to this rectangle before they reach the painter
  std::vector<QLineF> lines_;
  std::vector<QLineF> figure_;   // one point's figure before clipping
  std::vector<QPointF> dots_;
};

}  // namespace dvq::drawing
