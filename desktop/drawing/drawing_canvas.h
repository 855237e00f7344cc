// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing window's plan view: wheel zoom about the pointer, drag to pan (left or middle
// button), zoom to extents (double click with the middle button), the pointer's drawing
// coordinates and the nearest survey point's ID and elevation as a tool tip.
//
// The picture is drawn into a cache and reused until the view changes. While the user pans or
// zooms, a drawing that takes longer than a frame to draw shows its last picture moved and
// scaled to the new view, and is drawn afresh once the user pauses.
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "drawing/point_labels.h"
#include "drawing/renderer.h"
#include "drawing/scene.h"
#include "drawing/view_state.h"

namespace dvq::drawing {

class DrawingCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit DrawingCanvas(QWidget* parent = nullptr);
  ~DrawingCanvas() override;

  // Shows `scene` with its layers shown as the drawing has them (off and frozen ones hidden),
  // zoomed to its extents.
  void SetScene(std::shared_ptr<const Scene> scene);
  const Scene* scene() const { return scene_.get(); }

  void ZoomExtents();
  void ZoomBy(double factor);   // about the middle of the view
  const ViewState& view() const { return view_; }
  void SetView(const ViewState& view);

  // The next paint draws the whole picture afresh, never the moved stand-in (for a grab()).
  void DrawInFull();

  bool LayerShown(int layer) const;
  void SetLayerShown(int layer, bool shown);

  // Lineweights drawn as wide lines (off: every line one pixel wide, as the window starts).
  bool LineweightsShown() const { return renderer_.LineweightsShown(); }
  void SetLineweightsShown(bool shown);

  // Hill shading of ground surfaces (on as the window starts).
  bool HillShading() const { return renderer_.HillShading(); }
  void SetHillShading(bool on);

  // The elevation of the shown ground surface under a drawing position; none off the surface.
  std::optional<double> GroundElevationAt(double x, double y) const;

  // Tool tip for the survey point nearest to `pos` (widget pixels): its ID, elevation and
  // description; empty when no shown point is near.
  QString PointTipAt(QPointF pos) const;

  // Time of the last full drawing in milliseconds, and what it drew.
  double LastRenderMs() const { return last_render_ms_; }
  const RenderStats& LastRenderStats() const { return last_stats_; }

 signals:
  void PointerMoved(double x, double y);   // drawing coordinates under the pointer
  void ViewChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void RenderCache();
  void Changed();

  std::shared_ptr<const Scene> scene_;
  std::unique_ptr<PointFinder> finder_;
  std::vector<char> shown_;
  ViewState view_;
  bool fit_pending_ = true;   // zoom to extents once the widget has its size

  Renderer renderer_;
  QImage cache_;
  ViewState cache_view_;
  bool cache_valid_ = false;
  QTimer settle_;             // draws afresh after the user pauses
  double last_render_ms_ = 0;
  QElapsedTimer rendered_;    // since the last full drawing
  RenderStats last_stats_;

  bool dragging_ = false;
  QPointF drag_start_;
  ViewState drag_view_;
};

}  // namespace dvq::drawing
