// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing of a windowed run and the drawing window that keeps it. The run's CAD application
// has one drawing open from the start, as the CAD program would: the file given with --drawing,
// or a new drawing. Every export draws into it (no export starts an application of its own, so
// no drawing is ever saved where the user did not choose); after an export the drawing window
// shows it and the drawing is written back to its file, or, the first time for a new drawing,
// the user is asked where to save it (a save dialog that starts beside the workbook). The window
// offers Save and Save as, marks unsaved changes, and asks before they are closed away; when the
// export refuses a drawing with unsaved changes, the window comes forward with its Save.
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

#include "drawing/drawing_window.h"
#include "dvp/document_lock.h"
#include "dvp/drawing_app.h"
#include "dvp/ui.h"
#include "surface_report.h"

namespace host {

class WindowedDrawing : public QObject {
 public:
  using StatusLine = std::function<void(const QString&)>;
  // `folder` gives the folder a new drawing is first proposed in and the drawing window's Open
  // starts in, `stem` the proposed file name without ".dxf" (may be empty); `status` tells the
  // user where the drawing was saved. With `windowQuits` closing the drawing window ends the
  // program (over Calc, where it is the program's last window).
  WindowedDrawing(std::function<QString()> folder, std::function<QString()> stem, StatusLine status,
                  bool windowQuits);
  ~WindowedDrawing() override;

  // Opens the drawing `path` (empty: a new drawing) and registers the application as the
  // running CAD application for the add-in. A drawing that cannot be opened or kept is refused
  // with a message box naming it and the reason, and the run starts a new drawing instead.
  void Register(const std::string& path);

  // After a run of the add-in: when an export drew, the drawing is saved as said above.
  void AfterRun();
  // Where the figures and notes of a terrain surface the last export made come from; the drawing
  // window shows them after the export.
  void SetSurfaceReport(std::function<SurfaceReport()> report) { surfaceReport_ = std::move(report); }
  // Before the program quits: asks about unsaved changes; true when it may quit.
  bool ConfirmClose();
  // After a message box: when it was the export's refusal of the unsaved drawing, the drawing
  // window comes to the front with its Save button focused.
  void AfterMessage();

  dvq::drawing::DrawingWindow* Window() const { return window_; }
  std::shared_ptr<dvp::cad::Document> Drawing() const;

 private:
  void Shown(const std::shared_ptr<dvp::cad::Document>& drawing);
  dvq::drawing::DrawingWindow* MakeWindow();
  void Discard();
  QString Proposal() const;

  std::function<QString()> folder_, stem_;
  StatusLine status_;
  std::function<SurfaceReport()> surfaceReport_;
  bool windowQuits_;
  std::shared_ptr<dvp::cad::DrawingApplication> cad_;
  dvp::fs::DocumentLock lock_;   // the drawing opened from a file is this run's while it is open
  QPointer<dvq::drawing::DrawingWindow> window_;
  bool drew_ = false;       // an export drew since the last run ended
  bool refused_ = false;    // the export found the drawing unsaved
};

// The view the add-in sees in a windowed run: the windowed view, and after each message box the
// drawing window's offer to save when the message was the export's refusal of unsaved changes.
class RunView final : public dvp::ui::ForwardingView {
 public:
  RunView(std::shared_ptr<dvp::ui::View> view, WindowedDrawing& drawing)
      : ForwardingView(std::move(view)), drawing_(drawing) {}
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    const int answer = ForwardingView::MsgBox(prompt, buttons, title);
    drawing_.AfterMessage();
    return answer;
  }

 private:
  WindowedDrawing& drawing_;
};

// The folder where new drawings are first proposed when the workbook has no file of its own:
// the user's documents folder, else the home folder.
QString DocumentsFolder();

}  // namespace host
