// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/raster_lines.h"

#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace dvq::drawing {

namespace {

// Liang-Barsky against [0, w) x [0, h), kept a hair inside so that floor() stays in range.
bool ClipToImage(double& x0, double& y0, double& x1, double& y1, double w, double h) {
  // The limits sit 1e-6 inside the image, so a clipped end point truncates to at most w - 1 or h -
  // 1; with w = 100 the right limit is 99.999999, which becomes column 99.
  const double right = w - 1e-6, bottom = h - 1e-6;
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  // The four entries test the left, right, top and bottom edges; a zero p means the segment runs
  // parallel to that edge and is dropped only when it starts outside it.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x0, right - x0, y0, bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p marks where the segment enters the area and raises t0; a positive p marks where
    // it leaves and lowers t1.
    if (p[i] < 0) {
      if (t > t0) t0 = t;
    } else if (t < t1) {
      t1 = t;
    }
    if (t0 > t1) return false;
  }
  // The start is kept because x0 and y0 are overwritten before x1 and y1 are computed from it; the
  // clamps absorb rounding past the limits.
  const double ax = x0, ay = y0;
  x0 = std::clamp(ax + t0 * dx, 0.0, right);
  y0 = std::clamp(ay + t0 * dy, 0.0, bottom);
  x1 = std::clamp(ax + t1 * dx, 0.0, right);
  y1 = std::clamp(ay + t1 * dy, 0.0, bottom);
  return true;
}

}  // namespace

QImage* DirectTarget(QPainter& painter) {
  QPaintDevice* device = painter.device();
  // Only plain 32-bit pixels drawn at their own coordinates qualify, because RasterLines writes a
  // QRgb word straight at (x, y) without any transform or clip.
  if (!device || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  const auto format = image->format();
  const bool ok = (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                   format == QImage::Format_ARGB32_Premultiplied) &&
                  painter.transform().isIdentity() && !painter.hasClipping() && image->devicePixelRatio() == 1;
  return ok ? image : nullptr;
}

void RasterLines(QImage& image, QRgb colour, const std::vector<QLineF>& lines) {
  const int w = image.width(), h = image.height();
  // An empty image returns before bits() is touched.
  if (w <= 0 || h <= 0) return;
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  // The stride is counted in pixels and comes from bytesPerLine, which may be larger than the
  // width times four.
  const qsizetype stride = image.bytesPerLine() / 4;
  for (const QLineF& line : lines) {
    double x0 = line.x1(), y0 = line.y1(), x1 = line.x2(), y1 = line.y2();
    if (!ClipToImage(x0, y0, x1, y1, w, h)) continue;
    // Clipping leaves every coordinate at zero or above, so truncation here is the same as floor.
    int ax = static_cast<int>(x0), ay = static_cast<int>(y0);
    const int bx = static_cast<int>(x1), by = static_cast<int>(y1);
    // Bresenham over all octants.
    const int dx = std::abs(bx - ax), dy = -std::abs(by - ay);
    const int sx = ax < bx ? 1 : -1, sy = ay < by ? 1 : -1;
    // For (0,0) to (3,1): dx = 3, dy = -1, err = 2; the loop sets (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    while (true) {
      bits[ay * stride + ax] = colour;
      if (ax == bx && ay == by) break;
      const int e2 = 2 * err;
      if (e2 >= dy) {
        err += dy;
        ax += sx;
      }
      if (e2 <= dx) {
        err += dx;
        ay += sy;
      }
    }
  }
}

void RasterDots(QImage& image, QRgb colour, const std::vector<QPointF>& dots) {
  const int w = image.width(), h = image.height();
  auto* bits = reinterpret_cast<QRgb*>(image.bits());
  const qsizetype stride = image.bytesPerLine() / 4;
  for (const QPointF& d : dots) {
    // The test is written positively so that a NaN coordinate fails it and is skipped.
    if (!(d.x() >= 0 && d.y() >= 0 && d.x() < w && d.y() < h)) continue;
    bits[static_cast<qsizetype>(d.y()) * stride + static_cast<qsizetype>(d.x())] = colour;
  }
}

}  // namespace dvq::drawing
