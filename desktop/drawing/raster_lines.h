// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One-pixel lines and dots written straight into a 32-bit image, without anti-aliasing: many
// times faster than the painter for the tens of thousands of long lines of a big mesh.
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPointF>
#include <vector>

namespace dvq::drawing {

// The image `painter` draws on when lines can be written into it directly (a 32-bit image, no
// transformation, no clipping, one device pixel per pixel); nullptr otherwise.
QImage* DirectTarget(QPainter& painter);

// Lines from pixel to pixel: a point (x, y) falls in the pixel whose corner is (floor x, floor y).
void RasterLines(QImage& image, QRgb colour, const std::vector<QLineF>& lines);
void RasterDots(QImage& image, QRgb colour, const std::vector<QPointF>& dots);

}  // namespace dvq::drawing
