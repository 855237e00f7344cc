// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/renderer.h"

#include "drawing/ground_shading.h"
#include "drawing/raster_lines.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace dvq::drawing {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Texts smaller than this many pixels are not legible and are left out; much larger ones show
// a few letters across the whole window and are left out as well.
constexpr double kMinTextPixels = 3, kMaxTextPixels = 6000;
// Point figures smaller than this are drawn as a dot.
constexpr double kMinFigurePixels = 3;
// Arcs: the chord may stray this far (pixels) from the curve; never more segments than this.
constexpr double kArcTolerance = 0.35;
constexpr int kMaxArcDepth = 40;   // halvings of an arc's parameter range
// Lines are clipped this far outside the picture, well inside what the painter's fixed-point
// arithmetic can hold.
constexpr double kGuardPixels = 64;

// Screen pixels per millimetre of lineweight: 96 pixels an inch.
constexpr double kPixelsPerMillimetre = 96 / 25.4;
// A shaded ground's triangle edges are drawn once its triangles' sides are this long on screen.
constexpr double kGroundEdgePixels = 24;

bool BatchShown(const Batch& b, const std::vector<char>& shown) {
  auto on = [&](int layer) { return layer < 0 || (static_cast<size_t>(layer) < shown.size() && shown[static_cast<size_t>(layer)]); };
  return on(b.layer) && on(b.insert_layer);
}

// Liang-Barsky: clips the segment a-b to `r`; false when nothing of it is inside.
bool Clip(QPointF& a, QPointF& b, const QRectF& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  QPointF a0 = a;
  a = {a0.x() + t0 * dx, a0.y() + t0 * dy};
  b = {a0.x() + t1 * dx, a0.y() + t1 * dy};
  return true;
}

// Sutherland-Hodgman: the part of a closed ring inside `r`. Clipping every ring of an area
// keeps the even-odd and non-zero rules inside `r`.
QPolygonF ClipRing(const QPolygonF& ring, const QRectF& r) {
  QPolygonF in = ring, out;
  for (int edge = 0; edge < 4; ++edge) {
    auto inside = [&](QPointF p) {
      switch (edge) {
        case 0: return p.x() >= r.left();
        case 1: return p.x() <= r.right();
        case 2: return p.y() >= r.top();
        default: return p.y() <= r.bottom();
      }
    };
    auto cut = [&](QPointF a, QPointF b) {
      double t = 0;
      switch (edge) {
        case 0: t = (r.left() - a.x()) / (b.x() - a.x()); break;
        case 1: t = (r.right() - a.x()) / (b.x() - a.x()); break;
        case 2: t = (r.top() - a.y()) / (b.y() - a.y()); break;
        default: t = (r.bottom() - a.y()) / (b.y() - a.y()); break;
      }
      return a + (b - a) * t;
    };
    out.clear();
    for (qsizetype i = 0; i < in.size(); ++i) {
      const QPointF a = in[(i + in.size() - 1) % in.size()], b = in[i];
      if (inside(b)) {
        if (!inside(a)) out << cut(a, b);
        out << b;
      } else if (inside(a)) {
        out << cut(a, b);
      }
    }
    in.swap(out);
    if (in.isEmpty()) break;
  }
  return in;
}

// The font texts are drawn with, and the ratio of its capital height to its pixel size: a
// drawing's text height is the height of its capitals.
struct TextFont {
  QFont font;
  double cap_ratio = 0.72;
  double descent_ratio = 0.22;
  TextFont() {
    font.setFamilies({"DejaVu Sans", "Liberation Sans", "Sans Serif"});
    font.setPixelSize(100);
    font.setHintingPreference(QFont::PreferNoHinting);
    QFontMetricsF m(font);
    if (m.capHeight() > 0) cap_ratio = m.capHeight() / 100;
    descent_ratio = m.descent() / 100;
  }
};

const TextFont& Font() {
  static const TextFont f;
  return f;
}

}  // namespace

int LineweightPixels(int lineweight) {
  return std::max(1, static_cast<int>(std::lround(lineweight / 100.0 * kPixelsPerMillimetre)));
}

double PointSizePixels(double pdsize, double scale, double picture_height) {
  if (pdsize > 0) return pdsize * scale;
  if (pdsize < 0) return -pdsize / 100 * picture_height;
  return 0.05 * picture_height;
}

void PointFigure(int pdmode, QPointF c, double size, std::vector<QLineF>& lines, std::vector<QPointF>& dots) {
  const int figure = ((pdmode % 32) + 32) % 32;
  const bool circle = (pdmode & 32) != 0, square = (pdmode & 64) != 0;
  if (size < kMinFigurePixels) {
    if (figure != 1 || circle || square) dots.push_back(c);
    return;
  }
  const double h = size / 2, x = c.x(), y = c.y();
  switch (figure) {
    case 1: break;
    case 2:
      lines.emplace_back(x - h, y, x + h, y);
      lines.emplace_back(x, y - h, x, y + h);
      break;
    case 3:
      lines.emplace_back(x - h, y - h, x + h, y + h);
      lines.emplace_back(x - h, y + h, x + h, y - h);
      break;
    case 4: lines.emplace_back(x, y, x, y - h); break;
    default: dots.push_back(c); break;   // 0, and figures the program does not define
  }
  if (circle) {
    const int n = std::clamp(static_cast<int>(std::ceil(size)), 12, 96);
    QPointF prev(x + h, y);
    for (int i = 1; i <= n; ++i) {
      double t = 2 * kPi * i / n;
      QPointF next(x + h * std::cos(t), y - h * std::sin(t));
      lines.emplace_back(prev, next);
      prev = next;
    }
  }
  if (square) {
    lines.emplace_back(x - h, y - h, x + h, y - h);
    lines.emplace_back(x + h, y - h, x + h, y + h);
    lines.emplace_back(x + h, y + h, x - h, y + h);
    lines.emplace_back(x - h, y + h, x - h, y - h);
  }
}

void Renderer::AddSegment(QPointF a, QPointF b) {
  if (!guard_.contains(a) || !guard_.contains(b)) {
    if (!Clip(a, b, guard_)) return;
  }
  if (std::fabs(a.x() - b.x()) < 1 && std::fabs(a.y() - b.y()) < 1) {
    dots_.push_back(a);   // shorter than a pixel
    return;
  }
  lines_.emplace_back(a, b);
}

// An arc in picture coordinates: centre + u cos t + v sin t.
struct Renderer::ScreenArc {
  QPointF centre, u, v;
  double step = 0;    // parameter step whose chord stays within the tolerance
  double reach = 0;   // |u| + |v|: no point of the arc is farther than this from another's chord
  QPointF At(double t) const { return centre + u * std::cos(t) + v * std::sin(t); }
};

// Halves the parameter range until each piece is flat enough, dropping pieces that lie wholly
// outside the guard rectangle, so a huge arc at a deep zoom costs only its visible part.
void Renderer::AddArcPiece(const ScreenArc& arc, double ta, double tb, QPointF pa, QPointF pb, int depth) {
  const double dt = tb - ta;
  // The arc between pa and pb strays at most reach * (1 - cos(dt / 2)) from their chord.
  const double sag = arc.reach * (1 - std::cos(dt / 2));
  const QRectF box = QRectF(pa, pb).normalized().adjusted(-sag - 1, -sag - 1, sag + 1, sag + 1);
  if (!box.intersects(guard_)) return;
  if (dt <= arc.step || depth >= kMaxArcDepth) {
    AddSegment(pa, pb);
    return;
  }
  const double tm = (ta + tb) / 2;
  const QPointF pm = arc.At(tm);
  AddArcPiece(arc, ta, tm, pa, pm, depth + 1);
  AddArcPiece(arc, tm, tb, pm, pb, depth + 1);
}

RenderStats Renderer::Render(QPainter& painter, QSize size_px, const Scene& scene, const ViewState& view,
                             const std::vector<char>& shown) {
  RenderStats stats;
  const QSizeF size(size_px);
  painter.save();
  painter.fillRect(QRectF(QPointF(0, 0), size), kBackground);
  painter.setRenderHint(QPainter::Antialiasing, false);
  guard_ = QRectF(-kGuardPixels, -kGuardPixels, size.width() + 2 * kGuardPixels, size.height() + 2 * kGuardPixels);

  const double figure_px = PointSizePixels(scene.pdsize, view.scale, size.height());
  const Box visible = view.Visible(size);
  Box point_area = visible;   // figures reach half their size beyond their point
  const double reach = (figure_px / 2 + 2) / view.scale;
  point_area.x0 -= reach;
  point_area.y0 -= reach;
  point_area.x1 += reach;
  point_area.y1 += reach;
  const double s = view.scale, cx = view.centre.x, cy = view.centre.y;
  const double w2 = size.width() / 2, h2 = size.height() / 2;
  auto screen = [&](Vec2 p) { return QPointF((p.x - cx) * s + w2, h2 - (p.y - cy) * s); };

  const GroundRange ground = ShownGroundRange(scene, shown);
  std::vector<char> ground_edges_hidden(scene.layers.size(), 0);
  if (ground.any) {
    DrawGrounds(painter, size_px, scene, view, shown, ground, hill_shading_);
    for (const Ground& g : scene.grounds)
      if (g.mean_edge * view.scale < kGroundEdgePixels) ground_edges_hidden[static_cast<size_t>(g.layer)] = 1;
  }

  for (const Batch& b : scene.batches)
    if (!b.fills.empty() && BatchShown(b, shown)) DrawFills(painter, b, visible, view, size, stats);

  for (const Batch& b : scene.batches) {
    if (!BatchShown(b, shown)) continue;
    lines_.clear();
    dots_.clear();
    for (const Ray& r : b.rays) AddRay(r, view, size);
    const bool edges_hidden = b.insert_layer < 0 && ground_edges_hidden[static_cast<size_t>(b.layer)];
    for (const auto& chunk : b.segment_chunks) {
      if (edges_hidden) break;
      if (!chunk.box.Intersects(visible)) continue;
      ++stats.chunks;
      for (auto k = chunk.begin; k < chunk.end; ++k) AddSegment(screen(b.segments[2 * k]), screen(b.segments[2 * k + 1]));
    }
    for (const auto& chunk : b.arc_chunks) {
      if (!chunk.box.Intersects(visible)) continue;
      ++stats.chunks;
      for (auto k = chunk.begin; k < chunk.end; ++k) {
        const Arc& a = b.arcs[k];
        ScreenArc sa;
        sa.centre = screen(a.centre);
        sa.u = QPointF(a.u.x * s, -a.u.y * s);
        sa.v = QPointF(a.v.x * s, -a.v.y * s);
        const double radius_px = std::max(std::hypot(sa.u.x(), sa.u.y()), std::hypot(sa.v.x(), sa.v.y()));
        if (radius_px < 0.5) {
          dots_.push_back(sa.At(a.t0));
          continue;
        }
        sa.step = 2 * std::acos(std::max(-1.0, 1 - kArcTolerance / radius_px));
        sa.reach = std::hypot(sa.u.x(), sa.u.y()) + std::hypot(sa.v.x(), sa.v.y());
        AddArcPiece(sa, a.t0, a.t1, sa.At(a.t0), sa.At(a.t1), 0);
      }
    }
    for (const auto& chunk : b.point_chunks) {
      if (!chunk.box.Intersects(point_area)) continue;
      ++stats.chunks;
      for (auto k = chunk.begin; k < chunk.end; ++k) {
        QPointF c = screen(b.points[k]);
        if (c.x() < -figure_px || c.y() < -figure_px || c.x() > size.width() + figure_px ||
            c.y() > size.height() + figure_px)
          continue;
        figure_.clear();
        PointFigure(scene.pdmode, c, figure_px, figure_, dots_);
        for (const QLineF& l : figure_) AddSegment(l.p1(), l.p2());   // clipped like every line
      }
    }
    const int width = lineweights_ ? LineweightPixels(b.lineweight) : 1;
    QImage* image = nullptr;
    if (width > 1) {   // wide lines with round ends, as CAD draws lineweights
      painter.setPen(QPen(QColor::fromRgb(b.rgb), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
      painter.setPen(QPen(QColor::fromRgb(b.rgb), 0));
      image = DirectTarget(painter);
    }
    if (image) {
      RasterLines(*image, 0xFF000000u | b.rgb, lines_);
      RasterDots(*image, 0xFF000000u | b.rgb, dots_);
    } else {
      if (!lines_.empty()) painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
      if (!dots_.empty()) painter.drawPoints(dots_.data(), static_cast<int>(dots_.size()));
    }
    stats.lines += lines_.size();
    stats.dots += dots_.size();
    if (!b.texts.empty()) DrawTexts(painter, size, b, visible, view, stats);
  }
  if (ground.any) DrawGroundLegend(painter, size_px, ground);
  painter.restore();
  return stats;
}

void Renderer::AddRay(const Ray& ray, const ViewState& view, QSizeF size) {
  const QPointF p = view.ToScreen(ray.origin, size);
  const QPointF d(ray.direction.x, -ray.direction.y);   // unit length
  // The parameter range of p + t d inside the guard rectangle.
  double t0 = ray.both_ways ? -HUGE_VAL : 0, t1 = HUGE_VAL;
  const double pos[2] = {p.x(), p.y()}, dir[2] = {d.x(), d.y()};
  const double lo[2] = {guard_.left(), guard_.top()}, hi[2] = {guard_.right(), guard_.bottom()};
  for (int k = 0; k < 2; ++k) {
    if (dir[k] == 0) {
      if (pos[k] < lo[k] || pos[k] > hi[k]) return;
      continue;
    }
    double a = (lo[k] - pos[k]) / dir[k], b = (hi[k] - pos[k]) / dir[k];
    if (a > b) std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
  }
  if (!(t0 < t1) || !std::isfinite(t0) || !std::isfinite(t1)) return;
  AddSegment(p + d * t0, p + d * t1);
}

void Renderer::DrawFills(QPainter& painter, const Batch& b, const Box& visible, const ViewState& view, QSizeF size,
                         RenderStats& stats) {
  const QColor colour = QColor::fromRgb(b.rgb);
  painter.setPen(QPen(colour, 0));   // the outline too: an area thinner than a pixel still shows
  painter.setBrush(colour);
  for (const auto& chunk : b.fill_chunks) {
    if (!chunk.box.Intersects(visible)) continue;
    ++stats.chunks;
    for (auto k = chunk.begin; k < chunk.end; ++k) {
      const Fill& f = b.fills[k];
      if (!f.box.Intersects(visible)) continue;
      const QPointF lo = view.ToScreen({f.box.x0, f.box.y1}, size), hi = view.ToScreen({f.box.x1, f.box.y0}, size);
      if (hi.x() - lo.x() < 1 && hi.y() - lo.y() < 1) {   // smaller than a pixel
        painter.drawPoint(lo);
        ++stats.fills;
        continue;
      }
      const bool clip = !guard_.contains(QRectF(lo, hi));
      QPainterPath path;
      path.setFillRule(f.nonzero ? Qt::WindingFill : Qt::OddEvenFill);
      std::uint32_t first = f.first_ring == 0 ? 0 : b.ring_ends[f.first_ring - 1];
      for (std::uint32_t r = f.first_ring; r < f.first_ring + f.ring_count; ++r) {
        QPolygonF ring;
        ring.reserve(b.ring_ends[r] - first);
        for (std::uint32_t i = first; i < b.ring_ends[r]; ++i) ring << view.ToScreen(b.fill_points[i], size);
        first = b.ring_ends[r];
        if (clip) ring = ClipRing(ring, guard_);
        if (ring.size() >= 3) path.addPolygon(ring), path.closeSubpath();
      }
      painter.drawPath(path);
      ++stats.fills;
    }
  }
  painter.setBrush(Qt::NoBrush);
}

void Renderer::DrawTexts(QPainter& painter, QSizeF size, const Batch& b, const Box& visible, const ViewState& view,
                         RenderStats& stats) {
  const TextFont& tf = Font();
  QFont font = tf.font;
  int font_px = -1;
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  const QTransform base = painter.transform();
  for (const auto& chunk : b.text_chunks) {
    if (!chunk.box.Intersects(visible)) continue;
    ++stats.chunks;
    for (auto k = chunk.begin; k < chunk.end; ++k) {
      const Text& t = b.texts[k];
      const double cap_px = t.height * view.scale;
      if (cap_px < kMinTextPixels || cap_px > kMaxTextPixels) continue;
      if (!TextBox(t).Intersects(visible)) continue;
      const int px = std::max(1, static_cast<int>(std::lround(cap_px / tf.cap_ratio)));
      if (px != font_px) {
        font.setPixelSize(px);
        painter.setFont(font);
        font_px = px;
      }
      const QFontMetricsF metrics(font);
      const double cap = px * tf.cap_ratio, spacing = t.line_spacing * view.scale;

      // Lines after wrapping to the reference width.
      QStringList lines;
      for (const auto& raw : t.lines) {
        QString line = QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
        const double wrap_px = t.wrap_width * view.scale / std::fabs(t.width_factor);
        if (wrap_px <= 0 || metrics.horizontalAdvance(line) <= wrap_px) {
          lines << line;
          continue;
        }
        QString current;
        for (const QString& word : line.split(' ')) {
          QString candidate = current.isEmpty() ? word : current + ' ' + word;
          if (!current.isEmpty() && metrics.horizontalAdvance(candidate) > wrap_px) {
            lines << current;
            current = word;
          } else {
            current = candidate;
          }
        }
        lines << current;
      }
      const double n = static_cast<double>(lines.size());
      double first_baseline = 0;   // below the reference point, in picture pixels
      switch (t.valign) {
        case Text::VAlign::Baseline: first_baseline = 0; break;
        case Text::VAlign::Bottom: first_baseline = -tf.descent_ratio * px - (n - 1) * spacing; break;
        case Text::VAlign::Middle: first_baseline = cap / 2 - (n - 1) * spacing / 2; break;
        case Text::VAlign::Top: first_baseline = cap; break;
      }
      const QPointF at = view.ToScreen(t.at, size);
      QTransform m = base;
      m.translate(at.x(), at.y());
      if (t.rotation != 0) m.rotateRadians(-t.rotation);
      m.scale(t.width_factor, t.upside_down ? -1 : 1);
      painter.setTransform(m);
      for (qsizetype i = 0; i < lines.size(); ++i) {
        double x = 0;
        if (t.halign != Text::HAlign::Left) {
          const double width = metrics.horizontalAdvance(lines[i]);
          x = t.halign == Text::HAlign::Center ? -width / 2 : -width;
        }
        painter.drawText(QPointF(x, first_baseline + static_cast<double>(i) * spacing), lines[i]);
      }
      ++stats.texts;
    }
  }
  painter.setTransform(base);
}

}  // namespace dvq::drawing
