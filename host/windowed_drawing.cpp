// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing of a windowed run: opened or new from the start, shown and saved after every
// export, never closed away unsaved without a question.
#include "windowed_drawing.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>

#include <any>
#include <utility>

#include "drawing_shown.h"
#include "dvp/document_lock.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/ui.h"

namespace host {

namespace {

constexpr const char* kTitle = "Dorvane Rori";

void Tell(const std::string& text) { dvp::ui::MsgBox(text, dvp::ui::vbOKOnly | dvp::ui::vbExclamation, kTitle); }

// Opens the drawing `path` in `cad` when it can keep the export's result, marked in use by this
// run before it is read (another run of the product that wants to write it is refused while this
// one has it open); `lock` takes the mark once the drawing is open, and is left as it was when it
// is refused (PlatformError).
std::shared_ptr<dvp::cad::Document> OpenLocked(dvp::cad::DrawingApplication& cad, const std::string& path,
                                               dvp::fs::DocumentLock& lock) {
  dvp::cad::CheckDrawingSavable(path);
  auto taken = dvp::fs::DocumentLock::Take(dvp::fs::NativePath(path), "the drawing");
  auto drawing = cad.OpenDrawing(path);
  lock = std::move(taken);
  return drawing;
}

}  // namespace

QString DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

WindowedDrawing::WindowedDrawing(std::function<QString()> folder, std::function<QString()> stem, StatusLine status,
                                 bool windowQuits)
    : folder_(std::move(folder)), stem_(std::move(stem)), status_(std::move(status)), windowQuits_(windowQuits) {
  // The window goes before the application does, whichever way the program ends.
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delete window_.data(); });
}

WindowedDrawing::~WindowedDrawing() { delete window_.data(); }

std::shared_ptr<dvp::cad::Document> WindowedDrawing::Drawing() const {
  return cad_ ? cad_->ActiveDocument() : nullptr;
}

void WindowedDrawing::Register(const std::string& path) {
  cad_ = std::make_shared<dvp::cad::DrawingApplication>();
  bool opened = false;
  if (!path.empty()) {
    // The drawing must be able to keep the export's result; a damaged one is left as it was.
    try {
      OpenLocked(*cad_, path, lock_);
      opened = true;
    } catch (const dvp::PlatformError& e) {
      Tell(e.description() + "\r\nThe file was left as it was; the export draws into a new drawing, which you "
                             "can save from the drawing window.");
    }
  }
  if (!opened) cad_->NewDrawing();
  dvp::RegisterActiveObject(
      dvp::cad::kApplicationProgId,
      std::any(WatchedDrawing(
          cad_, [this](const std::shared_ptr<dvp::cad::Document>& d) { Shown(d); }, [this] { refused_ = true; })));
}

dvq::drawing::DrawingWindow* WindowedDrawing::MakeWindow() {
  if (window_) return window_;
  auto* w = new dvq::drawing::DrawingWindow(std::make_shared<dvq::drawing::Scene>(), QObject::tr("New drawing"));
  w->setAttribute(Qt::WA_DeleteOnClose);
  w->setAttribute(Qt::WA_QuitOnClose, windowQuits_);
  w->setObjectName(QStringLiteral("DrawingWindow"));
  w->SetSaveProposal([this] { return Proposal(); });
  w->SetStartFolder([this] { return folder_ ? folder_() : QString(); });
  w->SetDiscardHandler([this] { Discard(); });
  w->SetOpenHandler([this](const std::string& file) { return OpenLocked(*cad_, file, lock_); });
  connect(w, &dvq::drawing::DrawingWindow::saved, this,
          [this](const QString& file) { status_(QStringLiteral("Saved the drawing ") + file); });
  w->resize(1100, 760);
  window_ = w;
  return w;
}

void WindowedDrawing::Shown(const std::shared_ptr<dvp::cad::Document>& drawing) {
  drew_ = true;
  try {
    auto* w = MakeWindow();
    w->Keep(drawing);
    // The figures of a terrain surface the export just made, in the window's status line.
    if (surfaceReport_) {
      const SurfaceReport report = surfaceReport_();
      if (!report.figures.empty()) {
        QStringList figures, notes;
        for (const auto& f : report.figures) figures << QString::fromStdString(f);
        for (const auto& n : report.notes) notes << QString::fromStdString(n);
        w->ShowSurfaceReport(figures, notes);
      }
    }
    w->show();
    w->raise();
  } catch (const dvp::PlatformError& e) {
    Tell("The drawing cannot be shown: " + e.description());
  }
}

QString WindowedDrawing::Proposal() const {
  // Beside the workbook, named after it, under a name no file has yet.
  QString folder = folder_ ? folder_() : QString();
  if (folder.isEmpty()) folder = DocumentsFolder();
  QString stem = stem_ ? stem_() : QString();
  if (stem.isEmpty()) stem = QStringLiteral("Drawing");
  QString path = folder + QLatin1Char('/') + stem + QStringLiteral(".dxf");
  for (int k = 2; QFileInfo::exists(path); ++k)
    path = folder + QLatin1Char('/') + stem + QLatin1Char('-') + QString::number(k) + QStringLiteral(".dxf");
  return path;
}

void WindowedDrawing::AfterRun() {
  if (!std::exchange(drew_, false) || !window_) return;
  auto drawing = Drawing();
  bool unsaved = false;
  try {
    unsaved = drawing && !drawing->Saved();
  } catch (const dvp::PlatformError&) {
  }
  // Kept in its file after every export; a new drawing asks for one the first time.
  if (unsaved) window_->Save();
}

bool WindowedDrawing::ConfirmClose() { return !window_ || window_->ConfirmClose(); }

void WindowedDrawing::AfterMessage() {
  if (!std::exchange(refused_, false)) return;
  auto* w = MakeWindow();
  if (auto drawing = Drawing(); drawing && w->Kept() != drawing) w->Keep(drawing);
  w->show();
  w->raise();
  w->activateWindow();
  if (auto* save = w->findChild<QPushButton*>(QStringLiteral("unsavedSave")); save && save->isVisible())
    save->setFocus(Qt::OtherFocusReason);
}

void WindowedDrawing::Discard() {
  // The changes go: the drawing is again what its file holds (a new drawing when it has none).
  auto drawing = Drawing();
  const std::string path = drawing ? drawing->FullName() : std::string();
  if (!path.empty()) {
    try {
      cad_->OpenDrawing(path);   // a file that is not there (any more): a new drawing bound to it
      return;
    } catch (const dvp::PlatformError& e) {
      Tell("The drawing could not be read again: " + e.description() + "\r\nThe export starts a new drawing.");
    }
  }
  cad_->NewDrawing();
}

}  // namespace host
