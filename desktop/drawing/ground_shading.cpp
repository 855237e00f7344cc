// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/ground_shading.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>

#include "drawing/raster_lines.h"

namespace dvq::drawing {

namespace {

// The ramp is a table of this many colours, built once; an elevation picks the nearest entry
// instead of blending stops per pixel.
constexpr int kRampSteps = 1024;
// The ramp's stops: low ground green, then light green, sand, brown, and near white on top.
constexpr std::array<std::array<int, 3>, 5> kStops = {{{40, 120, 60}, {150, 195, 90}, {235, 220, 140},
                                                        {175, 120, 70}, {245, 242, 236}}};
// Light from the north-west, 45 degrees above the horizon; slopes are steepened this much, so
// that the gentle relief of a site shows.
constexpr double kLightX = -0.5, kLightY = 0.5, kLightZ = 0.70710678118654752;
// Z differences are doubled before the normal is taken, so a slope of 1 in 10 shades like one of 1
// in 5.
constexpr double kExaggeration = 2;
// Brightness of a slope: a flat triangle keeps the ramp's colour; the darkest and lightest.
constexpr double kShadeMin = 0.35, kShadeMax = 1.3;

// Each entry blends its two neighbouring stops linearly. Entry 512 gives t = 512 / 1023 * 4 ≈
// 2.002, so k = 2 and f ≈ 0.002, almost exactly the sand stop.
struct Ramp {
  std::array<QRgb, kRampSteps> colour;
  Ramp() {
    for (int i = 0; i < kRampSteps; ++i) {
      const double t = static_cast<double>(i) / (kRampSteps - 1) * (kStops.size() - 1);
      // At the last entry t is exactly 4; without this clamp k would be 4 and k + 1 out of range.
      // Held to 3 with f = 1, it yields the top stop itself.
      const auto k = std::min(static_cast<std::size_t>(t), kStops.size() - 2);
      const double f = t - static_cast<double>(k);
      int c[3];
      for (int j = 0; j < 3; ++j)
        c[j] = static_cast<int>(std::lround(kStops[k][static_cast<std::size_t>(j)] * (1 - f) +
                                            kStops[k + 1][static_cast<std::size_t>(j)] * f));
      colour[static_cast<std::size_t>(i)] = qRgb(c[0], c[1], c[2]);
    }
  }
};

// A function-local static: the table is built on the first call only, and C++ makes that first
// initialisation thread-safe.
const Ramp& TheRamp() {
  static const Ramp ramp;
  return ramp;
}

// Scales every channel by k, rounding and holding it to 0..255; k = 1.3 on a channel of 235 gives
// 306, kept at 255.
QRgb Shaded(QRgb c, double k) {
  auto ch = [k](int v) { return std::clamp(static_cast<int>(v * k + 0.5), 0, 255); };
  return qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
}

// Brightness of a triangle under the light (1 for flat ground).
double Shade(const dvt::Vertex& a, const dvt::Vertex& b, const dvt::Vertex& c) {
  // Two edge vectors from a, their heights exaggerated; their cross product is the triangle's
  // normal.
  const double ux = b.x - a.x, uy = b.y - a.y, uz = (b.z - a.z) * kExaggeration;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = (c.z - a.z) * kExaggeration;
  double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  // A degenerate triangle (collinear corners, or NaN) has no normal and is left at the ramp's own
  // colour.
  if (!(len > 0)) return 1;
  // The normal is turned upward so the result does not depend on the triangle's winding.
  if (nz < 0) nx = -nx, ny = -ny, nz = -nz;
  // The light vector has length 1, so this is the cosine of the light angle divided by that of
  // flat ground. Flat gives 1; a face turned fully towards the light gives 1.414, held to 1.3; a
  // 45-degree face turned south-east gives 0, held to 0.35.
  const double lit = (nx * kLightX + ny * kLightY + nz * kLightZ) / len / kLightZ;
  return std::clamp(lit, kShadeMin, kShadeMax);
}

}  // namespace

// NaN and negatives fail t > 0 and become 0. t = 0.5 picks entry lround(511.5) = 512.
QRgb RampColour(double t) {
  if (!(t > 0)) t = 0;
  if (t > 1) t = 1;
  return TheRamp().colour[static_cast<std::size_t>(std::lround(t * (kRampSteps - 1)))];
}

// Joins the z ranges of the grounds whose layer flag is set; a layer number beyond the flags
// counts as hidden, and the first shown ground seeds both ends.
GroundRange ShownGroundRange(const Scene& scene, const std::vector<char>& shown) {
  GroundRange r;
  for (const Ground& g : scene.grounds) {
    if (static_cast<std::size_t>(g.layer) >= shown.size() || !shown[static_cast<std::size_t>(g.layer)]) continue;
    r.z_min = r.any ? std::min(r.z_min, g.z_min) : g.z_min;
    r.z_max = r.any ? std::max(r.z_max, g.z_max) : g.z_max;
    r.any = true;
  }
  return r;
}

// Each triangle is filled by testing the centre of every pixel in its bounding box; later grounds
// and triangles overwrite earlier ones where they overlap.
void DrawGrounds(QPainter& painter, QSize size, const Scene& scene, const ViewState& view,
                 const std::vector<char>& shown, const GroundRange& range, bool hill_shading) {
  if (!range.any || size.isEmpty()) return;
  // Straight into the picture where the painter allows it, else into an image laid over it.
  QImage* target = DirectTarget(painter);
  QImage overlay;
  if (!target) {
    overlay = QImage(size, QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    target = &overlay;
  }
  const int w = target->width(), h = target->height();
  // Pixels are written as whole QRgb words, so the row stride is the bytes per line divided by 4.
  auto* bits = reinterpret_cast<QRgb*>(target->bits());
  const qsizetype stride = target->bytesPerLine() / 4;
  const Ramp& ramp = TheRamp();
  const double span = range.z_max - range.z_min;
  // For range 100..200 each metre is 10.23 entries, and z = 150 gives 511.5, truncated to entry
  // 511. A flat range maps everything to entry 0 and avoids a division by zero.
  const double to_index = span > 0 ? (kRampSteps - 1) / span : 0;
  // Grounds whose box misses the visible part of the drawing are skipped whole.
  const Box visible = view.Visible(QSizeF(size));
  const double s = view.scale, cx = view.centre.x, cy = view.centre.y, w2 = size.width() / 2.0, h2 = size.height() / 2.0;

  for (const Ground& g : scene.grounds) {
    if (static_cast<std::size_t>(g.layer) >= shown.size() || !shown[static_cast<std::size_t>(g.layer)]) continue;
    if (!g.box.Intersects(visible)) continue;
    const auto& v = g.surface->vertices();
    for (const dvt::Triangle& t : g.surface->triangles()) {
      const dvt::Vertex &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
      // Picture positions (y down); the triangle is counter-clockwise in the drawing.
      const double ax = (a.x - cx) * s + w2, ay = h2 - (a.y - cy) * s;
      const double bx = (b.x - cx) * s + w2, by = h2 - (b.y - cy) * s;
      const double qx = (c.x - cx) * s + w2, qy = h2 - (c.y - cy) * s;
      // The triangle's bounding box in pixels; triangles wholly off the picture are skipped.
      const double x0 = std::min({ax, bx, qx}), x1 = std::max({ax, bx, qx});
      const double y0 = std::min({ay, by, qy}), y1 = std::max({ay, by, qy});
      if (x1 < 0 || y1 < 0 || x0 >= w || y0 >= h) continue;
      // Twice the signed area in the picture. Its sign is carried through inv, so the weights come
      // out positive inside whichever way the triangle turns; zero or NaN area is skipped.
      const double area = (bx - ax) * (qy - ay) - (by - ay) * (qx - ax);
      if (!(std::fabs(area) > 0)) continue;
      const double k = hill_shading ? Shade(a, b, c) : 1;
      // Only pixels whose centre (p + 0.5) lies in the box. For x0 = 2.3, ceil(1.8) = 2, centre
      // 2.5; for x1 = 5.4, floor(4.9) = 4, since centre 5.5 lies beyond.
      const int px0 = std::max(0, static_cast<int>(std::ceil(x0 - 0.5)));
      const int px1 = std::min(w - 1, static_cast<int>(std::floor(x1 - 0.5)));
      const int py0 = std::max(0, static_cast<int>(std::ceil(y0 - 0.5)));
      const int py1 = std::min(h - 1, static_cast<int>(std::floor(y1 - 0.5)));
      const double inv = 1 / area;
      for (int py = py0; py <= py1; ++py) {
        const double y = py + 0.5;
        QRgb* row = bits + static_cast<qsizetype>(py) * stride;
        for (int px = px0; px <= px1; ++px) {
          const double x = px + 0.5;
          // Barycentric weights of a, b and c; all of one sign inside.
          const double wa = ((bx - x) * (qy - y) - (by - y) * (qx - x)) * inv;
          const double wb = ((qx - x) * (ay - y) - (qy - y) * (ax - x)) * inv;
          // The three weights sum to 1, which saves a third cross product.
          const double wc = 1 - wa - wb;
          // A pixel centre on a shared edge has a zero weight and is drawn by both triangles; the
          // later one wins.
          if (wa < 0 || wb < 0 || wc < 0) continue;
          const double z = wa * a.z + wb * b.z + wc * c.z;
          // The clamp keeps the index inside the table when z falls outside the range passed in,
          // or rounding pushes it past an end.
          const auto i = static_cast<std::size_t>(std::clamp((z - range.z_min) * to_index, 0.0, kRampSteps - 1.0));
          const QRgb colour = ramp.colour[i];
          // Alpha is forced opaque; Shaded is skipped when k is 1, that is for flat triangles or
          // with hill shading off.
          row[px] = k == 1 ? (colour | 0xFF000000u) : (Shaded(colour, k) | 0xFF000000u);
        }
      }
    }
  }
  // The overlay is composited only when the pixels could not be written into the picture directly.
  if (target == &overlay) painter.drawImage(QPointF(0, 0), overlay);
}

// Skipped in pictures under 240 by 160 pixels; the bar is at most 180 pixels and at most a third
// of the height.
void DrawGroundLegend(QPainter& painter, QSize size, const GroundRange& range) {
  constexpr int kMargin = 12, kBarWidth = 14, kPad = 8;
  if (!range.any || size.width() < 240 || size.height() < 160) return;
  const int bar = std::min(180, size.height() / 3);
  QFont font({"DejaVu Sans", "Liberation Sans", "Sans Serif"});
  font.setPixelSize(11);
  const QFontMetricsF m(font);
  const double span = range.z_max - range.z_min;
  // Fewer decimals for wider ranges: a span of 250 gets 0, 25 gets 1, 2.5 gets 2 and 0.4 gets 3.
  const int decimals = span >= 100 ? 0 : span >= 10 ? 1 : span >= 1 ? 2 : 3;
  // A flat range has one label, placed at the middle of the bar.
  const int ticks = span > 0 ? 5 : 1;
  double label_width = m.horizontalAdvance(QStringLiteral("Elevation"));
  std::vector<QString> labels;
  for (int i = 0; i < ticks; ++i) {
    // Labels run from z_max down. For 100..200: 200, 175, 150, 125, 100. The max with 1 avoids
    // dividing by zero for a single tick.
    labels.push_back(QString::number(range.z_max - span * i / std::max(1, ticks - 1), 'f', decimals));
    // Counts the bar and the gap before the text, so the box fits the widest label.
    label_width = std::max(label_width, m.horizontalAdvance(labels.back()) + kBarWidth + 6);
  }
  const double box_w = label_width + 2 * kPad, box_h = bar + m.height() + 3 * kPad;
  // Anchored 12 pixels in from the lower right corner.
  const QRectF box(size.width() - kMargin - box_w, size.height() - kMargin - box_h, box_w, box_h);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QColor(90, 100, 110));
  painter.setBrush(QColor(20, 26, 32, 215));
  painter.drawRect(box);
  painter.setFont(font);
  painter.setPen(QColor(225, 230, 235));
  painter.drawText(QPointF(box.left() + kPad, box.top() + kPad + m.ascent()), QStringLiteral("Elevation"));
  const double top = box.top() + 2 * kPad + m.height(), left = box.left() + kPad;
  // One-pixel rows from the top colour (t = 1) at the first row down to t = 0 at the last.
  for (int y = 0; y < bar; ++y)
    painter.fillRect(QRectF(left, top + y, kBarWidth, 1), QColor::fromRgb(RampColour(1 - static_cast<double>(y) / std::max(1, bar - 1))));
  painter.setPen(QColor(225, 230, 235));
  for (int i = 0; i < ticks; ++i) {
    // Ticks are spread from the bar's first row to its last, so each sits beside the colour of its
    // elevation.
    const double y = ticks == 1 ? top + bar / 2.0 : top + (bar - 1) * static_cast<double>(i) / (ticks - 1);
    painter.drawLine(QPointF(left + kBarWidth, y), QPointF(left + kBarWidth + 3, y));
    painter.drawText(QPointF(left + kBarWidth + 6, y + m.ascent() / 2 - 1), labels[static_cast<std::size_t>(i)]);
  }
  painter.restore();
}

}  // namespace dvq::drawing
