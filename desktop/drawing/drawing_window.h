#pragma once
// The drawing window: the plan view of a drawing with a layer list (visibility boxes), a tool
// bar (zoom to extents, zoom in and out, open another drawing) and a status line with the
// pointer's drawing coordinates.
//
// After an export, a windowed run shows the drawing it wrote from memory:
//   auto w = dvq::drawing::DrawingWindow::FromText(drawing.ToText(), "survey.dxf");
//   w->show();   // zoomed to the drawing's extents
// or from a file with DrawingWindow::Open(path). Both throw dvp::PlatformError with the reason
// when the drawing cannot be read.
#include <QMainWindow>
#include <filesystem>
#include <memory>
#include <string_view>

#include "drawing/scene.h"

class QLabel;
class QListWidget;

namespace dvq::drawing {

class DrawingCanvas;

class DrawingWindow : public QMainWindow {
  Q_OBJECT

 public:
  static std::unique_ptr<DrawingWindow> Open(const std::filesystem::path& file, QWidget* parent = nullptr);
  static std::unique_ptr<DrawingWindow> FromText(std::string_view dxf_text, const QString& title,
                                                 QWidget* parent = nullptr);
  DrawingWindow(std::shared_ptr<const Scene> scene, const QString& title, QWidget* parent = nullptr);
  ~DrawingWindow() override;

  // Shows another drawing file in this window. A drawing that cannot be read is reported in a
  // message box with the reason and the window keeps what it showed; false then.
  bool OpenFile(const QString& path);

  DrawingCanvas* canvas() const { return canvas_; }
  QListWidget* layerList() const { return layers_; }
  QString coordinatesText() const;
  // The figures of the terrain surface an export just made ("surface: ...", "volume against
  // datum ..."), shown in the status line; the notes about its data in the status line's tip.
  void ShowSurfaceReport(const QStringList& figures, const QStringList& notes);
  const Scene* scene() const { return scene_.get(); }

 private:
  void SetScene(std::shared_ptr<const Scene> scene, const QString& title);
  void ChooseFile();
  void ShowPointer(double x, double y);

  std::shared_ptr<const Scene> scene_;
  DrawingCanvas* canvas_ = nullptr;
  QListWidget* layers_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QLabel* summary_ = nullptr;
};

}  // namespace dvq::drawing
