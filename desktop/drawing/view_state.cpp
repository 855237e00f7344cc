// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/view_state.h"

#include <algorithm>
#include <cmath>

namespace dvq::drawing {

namespace {

// Zoom limits in pixels per drawing unit: wide enough for any survey, narrow enough that double
// precision still places every line to the pixel.
constexpr double kMinScale = 1e-12, kMaxScale = 1e9;
constexpr double kMargin = 0.04;   // of the picture on each side at zoom to extents

}  // namespace

ViewState ViewState::Fit(const Box& extents, QSizeF size) {
  ViewState v;
  if (extents.Empty()) {
    v.centre = {0, 0};
    v.scale = std::max(1.0, std::min(size.width(), size.height()) / 100);
    return v;
  }
  v.centre = {(extents.x0 + extents.x1) / 2, (extents.y0 + extents.y1) / 2};
  const double w = extents.x1 - extents.x0, h = extents.y1 - extents.y0;
  const double usable_w = size.width() * (1 - 2 * kMargin), usable_h = size.height() * (1 - 2 * kMargin);
  double scale = std::min(w > 0 ? usable_w / w : HUGE_VAL, h > 0 ? usable_h / h : HUGE_VAL);
  if (!std::isfinite(scale)) scale = std::max(1.0, std::min(size.width(), size.height()) / 100);   // a single point
  v.scale = std::clamp(scale, kMinScale, kMaxScale);
  return v;
}

ViewState ViewState::ZoomedAbout(QPointF anchor, QSizeF size, double factor) const {
  const Vec2 fixed = ToDrawing(anchor, size);
  ViewState v = *this;
  v.scale = std::clamp(scale * factor, kMinScale, kMaxScale);
  // Move the centre so that `fixed` is again under `anchor`.
  v.centre.x = fixed.x - (anchor.x() - size.width() / 2) / v.scale;
  v.centre.y = fixed.y + (anchor.y() - size.height() / 2) / v.scale;
  return v;
}

}  // namespace dvq::drawing
