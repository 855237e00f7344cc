// SPDX-License-Identifier: GPL-3.0-or-later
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
//
// A window that keeps a drawing (Keep: the drawing an export draws into) is where the user saves
// it: File > Save (Ctrl+S) and Save as..., the file's name in the title with "*" while it has
// changes not saved (a bar under the tool bar then offers Save at once), the saved file's path
// in the status line, and a question (Yes/No/Cancel) before it is closed or another drawing is
// opened over unsaved changes.
#include <QMainWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "drawing/scene.h"
#include "dvp/cad.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QToolBar;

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

  // Keeps `drawing`: shows it as it is in memory now, zoomed to its extents. Call again after the
  // drawing changed (an export drew into it).
  void Keep(std::shared_ptr<dvp::cad::Document> drawing);
  const std::shared_ptr<dvp::cad::Document>& Kept() const { return kept_; }
  bool Unsaved() const;
  // Saves the kept drawing to its file (Save as... when it has none yet); Save as asks for a
  // file. False when the user cancelled or the save failed (said in a message box).
  bool Save();
  bool SaveAs();
  // Asks about unsaved changes of the kept drawing: Yes saves, No lets them go (the discard
  // handler puts the drawing back as its file has it), Cancel keeps them. True when the window
  // may close.
  bool ConfirmClose();
  // What the kept drawing's Save as... proposes when it has no file yet (a path); the folder
  // that Open starts in.
  void SetSaveProposal(std::function<QString()> proposal) { proposal_ = std::move(proposal); }
  void SetStartFolder(std::function<QString()> folder) { startFolder_ = std::move(folder); }
  // With a kept drawing, File > Open opens the other drawing through `open` (which keeps it in
  // the kept drawing's place, or throws dvp::PlatformError with the reason).
  void SetOpenHandler(std::function<std::shared_ptr<dvp::cad::Document>(const std::string& path)> open) {
    open_ = std::move(open);
  }
  void SetDiscardHandler(std::function<void()> discard) { discard_ = std::move(discard); }
  // The status line's account of the kept drawing's file ("Saved the drawing PATH").
  QString fileStatus() const;

  DrawingCanvas* canvas() const { return canvas_; }
  QListWidget* layerList() const { return layers_; }
  QString coordinatesText() const;
  // The figures of the terrain surface an export just made ("surface: ...", "volume against
  // datum ..."), shown in the status line; the notes about its data in the status line's tip.
  void ShowSurfaceReport(const QStringList& figures, const QStringList& notes);
  const Scene* scene() const { return scene_.get(); }

 signals:
  // The kept drawing was written to `path`.
  void saved(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void SetScene(std::shared_ptr<const Scene> scene, const QString& title);
  void ChooseFile();
  void ShowPointer(double x, double y);
  void BuildFileActions(QMenu* file_menu, QToolBar* tools);
  void ShowFileState();
  QString KeptName() const;
  QString StartFolder() const;

  std::shared_ptr<const Scene> scene_;
  DrawingCanvas* canvas_ = nullptr;
  QListWidget* layers_ = nullptr;
  QLabel* coordinates_ = nullptr;
  QLabel* summary_ = nullptr;

  std::shared_ptr<dvp::cad::Document> kept_;
  QAction* save_ = nullptr;
  QAction* save_as_ = nullptr;
  QWidget* unsaved_bar_ = nullptr;
  QLabel* file_status_ = nullptr;
  std::function<QString()> proposal_, startFolder_;
  std::function<std::shared_ptr<dvp::cad::Document>(const std::string&)> open_;
  std::function<void()> discard_;
};

}  // namespace dvq::drawing
