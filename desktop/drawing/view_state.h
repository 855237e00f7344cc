// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which part of the drawing a picture shows: the drawing point at the picture's centre and the
// pixels per drawing unit. Drawing y grows upwards, picture y downwards.
#include <QPointF>
#include <QSizeF>

#include "drawing/scene.h"

namespace dvq::drawing {

struct ViewState {
  Vec2 centre;
  double scale = 1;   // pixels per drawing unit

  QPointF ToScreen(Vec2 p, QSizeF size) const {
    return {(p.x - centre.x) * scale + size.width() / 2, size.height() / 2 - (p.y - centre.y) * scale};
  }
  Vec2 ToDrawing(QPointF s, QSizeF size) const {
    return {centre.x + (s.x() - size.width() / 2) / scale, centre.y - (s.y() - size.height() / 2) / scale};
  }
  // The drawing area a picture of `size` shows.
  Box Visible(QSizeF size) const {
    Box b;
    b.Add(ToDrawing({0, 0}, size));
    b.Add(ToDrawing({size.width(), size.height()}, size));
    return b;
  }
  bool operator==(const ViewState&) const = default;

  // The view that shows `extents` whole in a picture of `size`, with a small margin; a
  // drawing without extents shows the area around the origin.
  static ViewState Fit(const Box& extents, QSizeF size);
  // This view zoomed by `factor` about the picture position `anchor`, which keeps showing the
  // same drawing point. The scale stays within what double precision can show.
  ViewState ZoomedAbout(QPointF anchor, QSizeF size, double factor) const;
};

}  // namespace dvq::drawing
