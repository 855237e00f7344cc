// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/drawing_canvas.h"

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>

#include "drawing/ground.h"

namespace dvq::drawing {

namespace {

// A full drawing that takes longer than a frame at 30 frames a second (ms) is not repeated for
// every step of a pan or zoom: the cached picture stands in until the user pauses for kSettleMs.
constexpr double kFrameBudgetMs = 30;
// A Qt widget that shows a Scene through a ViewState, turns wheel, drag and double click into view
// changes, and paints from a cached image. View changes go through Changed, which schedules a
// paint and emits ViewChanged. paintEvent then either redraws the cache with RenderCache or
// stretches the old cache to the new view; in the second case the settle_ timer forces a full
// drawing once paints stop. Picture changes that keep the view (layers, lineweights, hill shading)
// only invalidate the cache. shown_ holds one flag per scene layer and is used by the renderer,
// the point tool tips and the ground elevation lookup.
constexpr int kSettleMs = 120;
// While the user keeps panning or zooming, such a drawing is still drawn afresh this often (ms).
constexpr qint64 kStaleMs = 150;
// One wheel notch (angleDelta 120) zooms by 1.0015^120 ≈ 1.197; a negative delta gives the
// reciprocal.
constexpr double kWheelStep = 1.0015;   // zoom factor per eighth of a degree of wheel turn
constexpr double kPointTipPixels = 10;   // how near the pointer must be to a point

}  // namespace

DrawingCanvas::DrawingCanvas(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  // Invalidating the cache makes the next paint a full drawing, even when the last one was slow.
  connect(&settle_, &QTimer::timeout, this, [this] {
    cache_valid_ = false;
    update();
  });
}

DrawingCanvas::~DrawingCanvas() = default;

void DrawingCanvas::SetScene(std::shared_ptr<const Scene> scene) {
  scene_ = std::move(scene);
  // Reset before the null check, so a null scene keeps no finder from the previous scene.
  finder_.reset();
  shown_.clear();
  if (scene_) {
    finder_ = std::make_unique<PointFinder>(scene_->survey_points);
    // shown_[i] belongs to scene_->layers[i].
    for (const Layer& l : scene_->layers) shown_.push_back(!l.off && !l.frozen);
  }
  ZoomExtents();
}

void DrawingCanvas::ZoomExtents() {
  // While the widget is hidden its size is not final, so resizeEvent fits again.
  fit_pending_ = !isVisible();   // fitted again once the widget has its real size
  view_ = ViewState::Fit(scene_ ? scene_->extents : Box{}, QSizeF(size()));
  Changed();
}

void DrawingCanvas::ZoomBy(double factor) {
  view_ = view_.ZoomedAbout(QPointF(width() / 2.0, height() / 2.0), QSizeF(size()), factor);
  Changed();
}

void DrawingCanvas::SetView(const ViewState& view) {
  view_ = view;
  // An explicit view cancels a pending fit, so a later resize keeps it.
  fit_pending_ = false;
  Changed();
}

void DrawingCanvas::DrawInFull() {
  cache_valid_ = false;
  update();
}

bool DrawingCanvas::LayerShown(int layer) const {
  // Indices out of range, such as -1, count as hidden.
  return layer >= 0 && static_cast<size_t>(layer) < shown_.size() && shown_[static_cast<size_t>(layer)];
}

void DrawingCanvas::SetLayerShown(int layer, bool shown) {
  // Returning on no change avoids throwing away a valid cache.
  if (layer < 0 || static_cast<size_t>(layer) >= shown_.size() || LayerShown(layer) == shown) return;
  shown_[static_cast<size_t>(layer)] = shown;
  cache_valid_ = false;   // the picture changes, not the view: draw afresh
  update();
}

void DrawingCanvas::SetLineweightsShown(bool shown) {
  if (shown == renderer_.LineweightsShown()) return;
  renderer_.SetLineweightsShown(shown);
  cache_valid_ = false;   // the picture changes, not the view: draw afresh
  update();
}

void DrawingCanvas::SetHillShading(bool on) {
  if (on == renderer_.HillShading()) return;
  renderer_.SetHillShading(on);
  cache_valid_ = false;
  update();
}

std::optional<double> DrawingCanvas::GroundElevationAt(double x, double y) const {
  if (!scene_) return std::nullopt;
  return drawing::GroundElevationAt(*scene_, shown_, x, y);
}

QString DrawingCanvas::PointTipAt(QPointF pos) const {
  if (!scene_ || !finder_) return {};
  const QSizeF sz(size());
  const double figure = PointSizePixels(scene_->pdsize, view_.scale, sz.height());
  // Radius in drawing units: the larger of 10 px and half the point figure, divided by pixels per
  // unit; at scale 2 with an 8 px figure that is 10 / 2 = 5 units.
  const double radius = std::max(kPointTipPixels, figure / 2) / view_.scale;
  const auto& points = scene_->survey_points;
  // Points on hidden layers are skipped; a negative result means none is near.
  int i = finder_->Nearest(view_.ToDrawing(pos, sz), radius, [&](int k) { return LayerShown(points[static_cast<size_t>(k)].layer); });
  if (i < 0) return {};
  const SurveyPoint& p = points[static_cast<size_t>(i)];
  QStringList lines;
  if (!p.id.empty()) lines << tr("Point %1").arg(QString::fromStdString(p.id));
  lines << tr("Elevation %1").arg(QString::number(p.z, 'g', 12));
  if (!p.description.empty()) lines << QString::fromStdString(p.description);
  return lines.join('\n');
}

void DrawingCanvas::Changed() {
  update();
  emit ViewChanged();
}

void DrawingCanvas::RenderCache() {
  const qreal dpr = devicePixelRatioF();
  // At least 1×1 device pixels, so the image is never empty for a widget of zero size.
  const QSize px(std::max(1, static_cast<int>(std::lround(width() * dpr))),
                 std::max(1, static_cast<int>(std::lround(height() * dpr))));
  if (cache_.size() != px) cache_ = QImage(px, QImage::Format_RGB32);
  cache_.setDevicePixelRatio(1);   // drawn in device pixels; the ratio is set again below
  QElapsedTimer timer;
  timer.start();
  {
    QPainter p(&cache_);
    ViewState v = view_;
    // Scale 3 at dpr 2 becomes 6 device pixels per unit.
    v.scale *= dpr;   // the same view in device pixels
    static const Scene empty;
    last_stats_ = renderer_.Render(p, px, scene_ ? *scene_ : empty, v, shown_);
  }
  cache_.setDevicePixelRatio(dpr);
  // Compared with kFrameBudgetMs in paintEvent.
  last_render_ms_ = static_cast<double>(timer.nsecsElapsed()) / 1e6;
  rendered_.start();
  cache_view_ = view_;
  cache_valid_ = true;
}

void DrawingCanvas::paintEvent(QPaintEvent*) {
  const qreal dpr = devicePixelRatioF();
  const QSize px(static_cast<int>(std::lround(width() * dpr)), static_cast<int>(std::lround(height() * dpr)));
  const bool same_size = cache_.size() == px;
  const bool moved = !(cache_view_ == view_);
  if (!cache_valid_ || !same_size ||
      (moved && (last_render_ms_ <= kFrameBudgetMs || !rendered_.isValid() || rendered_.elapsed() >= kStaleMs))) {
    RenderCache();
    settle_.stop();
  }
  QPainter p(this);
  if (cache_view_ == view_) {
    p.drawImage(QPointF(0, 0), cache_);
    return;
  }
  // The last picture, moved and scaled to where its drawing lies in the current view.
  p.fillRect(rect(), kBackground);
  const double k = view_.scale / cache_view_.scale;
  // Where the cached image's top-left corner lies in the current view; a 2× zoom draws a 400 px
  // wide cache 800 px wide.
  const QPointF origin = view_.ToScreen(cache_view_.ToDrawing(QPointF(0, 0), QSizeF(size())), QSizeF(size()));
  p.setRenderHint(QPainter::SmoothPixmapTransform, false);
  p.drawImage(QRectF(origin, QSizeF(width() * k, height() * k)), cache_);
  settle_.start();
}

void DrawingCanvas::resizeEvent(QResizeEvent*) {
  if (fit_pending_) {
    view_ = ViewState::Fit(scene_ ? scene_->extents : Box{}, QSizeF(size()));
    // Stays pending while the widget is still hidden.
    fit_pending_ = !isVisible();
  }
  cache_valid_ = false;
  emit ViewChanged();
}

void DrawingCanvas::wheelEvent(QWheelEvent* event) {
  // Eighths of a degree; purely horizontal turns are ignored.
  const double steps = event->angleDelta().y();
  if (steps == 0) return;
  view_ = view_.ZoomedAbout(event->position(), QSizeF(size()), std::pow(kWheelStep, steps));
  Changed();
  event->accept();
}

void DrawingCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    dragging_ = true;
    drag_start_ = event->position();
    drag_view_ = view_;
    setCursor(Qt::ClosedHandCursor);
    event->accept();
  }
}

void DrawingCanvas::mouseMoveEvent(QMouseEvent* event) {
  const Vec2 at = view_.ToDrawing(event->position(), QSizeF(size()));
  emit PointerMoved(at.x, at.y);
  if (!dragging_) return;
  const QPointF d = event->position() - drag_start_;
  // Panning starts from the view at press, so small moves do not add up; the signs differ because
  // screen y grows downward.
  view_ = drag_view_;
  view_.centre.x -= d.x() / view_.scale;
  view_.centre.y += d.y() / view_.scale;
  Changed();
}

void DrawingCanvas::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing the other button does not end a drag.
  if (dragging_ && (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton)) {
    dragging_ = false;
    unsetCursor();
  }
}

void DrawingCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) ZoomExtents();
}

bool DrawingCanvas::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    QString tip = PointTipAt(help->pos());
    // With no point near, any tip already shown is hidden.
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, this);
    }
    return true;
  }
  return QWidget::event(event);
}

}  // namespace dvq::drawing
