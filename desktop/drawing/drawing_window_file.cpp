// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing window as the place the drawing of an export is kept: Save, Save as, the title
// and status line that say whether and where it is saved, and the question before unsaved
// changes go.
#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>

#include "drawing/drawing_canvas.h"
#include "drawing/drawing_window.h"
#include "drawing/dxf_scene.h"
#include "dvp/document_lock.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"

namespace dvq::drawing {

namespace {

const char* const kProduct = "Dorvane Rori";

// The desktop's key for a command, else the usual one (some desktops name none).
QKeySequence KeyFor(QKeySequence::StandardKey key, const char* usual) {
  // A QKeySequence built from a StandardKey is empty when the desktop binds no key to that
  // command; the literal text, for example "Ctrl+S", is then parsed instead.
  const QKeySequence standard(key);
  return standard.isEmpty() ? QKeySequence(QLatin1String(usual)) : standard;
}

}  // namespace

// Creates the Save actions, the unsaved-changes bar and the permanent status label that
// ShowFileState later shows, hides and fills; until this runs, ShowFileState skips those widgets
// because it checks each one for null.
void DrawingWindow::BuildFileActions(QMenu* file_menu, QToolBar* tools) {
  save_ = new QAction(tr("&Save"), this);
  save_->setObjectName("save");
  save_->setShortcut(KeyFor(QKeySequence::Save, "Ctrl+S"));
  save_->setToolTip(tr("Save the drawing (Ctrl+S)"));
  connect(save_, &QAction::triggered, this, [this] { Save(); });
  save_as_ = new QAction(tr("Save &as..."), this);
  save_as_->setObjectName("saveAs");
  save_as_->setShortcut(KeyFor(QKeySequence::SaveAs, "Ctrl+Shift+S"));
  connect(save_as_, &QAction::triggered, this, [this] { SaveAs(); });
  file_menu->addAction(save_);
  file_menu->addAction(save_as_);
  tools->addAction(save_);

  // Under the tool bar while there are unsaved changes: Save is one click away.
  addToolBarBreak();
  // The break added just before puts this bar on its own row below the existing tool bars.
  auto* bar = addToolBar(tr("Unsaved changes"));
  bar->setObjectName("unsavedBar");
  bar->setMovable(false);
  bar->setFloatable(false);
  auto* text = new QLabel(tr("  This drawing has changes that are not saved.  "), bar);
  text->setObjectName("unsavedText");
  bar->addWidget(text);
  auto* button = new QPushButton(tr("Save"), bar);
  button->setObjectName("unsavedSave");
  connect(button, &QPushButton::clicked, this, [this] { Save(); });
  bar->addWidget(button);
  unsaved_bar_ = bar;

  file_status_ = new QLabel(this);
  file_status_->setObjectName("fileStatus");
  statusBar()->addPermanentWidget(file_status_);
  // Brings the new widgets in line with whatever is already kept; with nothing kept, Save and Save
  // as are hidden, the bar is hidden and the status is empty.
  ShowFileState();
}

void DrawingWindow::Keep(std::shared_ptr<dvp::cad::Document> drawing) {
  // Passing null drops the kept drawing: the scene stays as it was, and ShowFileState hides the
  // save actions.
  kept_ = std::move(drawing);
  if (kept_) {
    // Shown as a save would write it now; a drawing of another application shows nothing.
    const std::string text = dvp::cad::DrawingText(kept_);
    // The scene is rebuilt from the same text a save would write, with KeptName passed alongside
    // it.
    SetScene(std::make_shared<Scene>(ReadScene(text)), KeptName());
    canvas_->ZoomExtents();
  }
  ShowFileState();
}

bool DrawingWindow::Unsaved() const {
  try {
    // Saved() may throw; a failure to tell counts as unsaved, so ConfirmClose still asks before
    // changes could go.
    return kept_ && !kept_->Saved();
  } catch (const dvp::PlatformError&) {
    return true;
  }
}

QString DrawingWindow::KeptName() const {
  // With nothing kept, the current title stands as it is.
  if (!kept_) return windowTitle();
  const std::string full = kept_->FullName();
  // For example, "/home/a/plan.dxf" gives "plan.dxf"; a drawing never written has an empty full
  // name and shows "New drawing".
  return full.empty() ? tr("New drawing") : QFileInfo(QString::fromStdString(full)).fileName();
}

// Tried in order: the folder of the drawing's file if it still exists, then the folder from the
// startFolder_ callback if it exists, else the home folder.
QString DrawingWindow::StartFolder() const {
  if (kept_ && !kept_->FullName().empty()) {
    const QFileInfo file(QString::fromStdString(kept_->FullName()));
    if (file.absoluteDir().exists()) return file.absolutePath();
  }
  const QString folder = startFolder_ ? startFolder_() : QString();
  return folder.isEmpty() || !QDir(folder).exists() ? QDir::homePath() : folder;
}

QString DrawingWindow::fileStatus() const { return file_status_ ? file_status_->text() : QString(); }

void DrawingWindow::ShowFileState() {
  const bool kept = kept_ != nullptr;
  const bool unsaved = Unsaved();
  if (save_) {
    save_->setVisible(kept);
    save_as_->setVisible(kept);
    save_->setEnabled(kept);
  }
  if (unsaved_bar_) unsaved_bar_->setVisible(unsaved);
  if (kept) {
    // Qt's "[*]" placeholder becomes a modified marker once setWindowModified(true) is set, as in
    // "plan.dxf* - " followed by the product name.
    setWindowTitle(tr("%1[*] - %2").arg(KeptName(), QLatin1String(kProduct)));
    setWindowModified(unsaved);
  }
  if (!file_status_) return;
  const QString path = kept && !kept_->FullName().empty() ? QString::fromStdString(kept_->FullName()) : QString();
  // Four states: nothing kept, kept but never written, written with changes since, and written and
  // unchanged.
  if (!kept) file_status_->clear();
  else if (path.isEmpty()) file_status_->setText(tr("Not saved to a file yet"));
  else if (unsaved) file_status_->setText(tr("Unsaved changes to %1").arg(path));
  else file_status_->setText(tr("Saved the drawing %1").arg(path));
}

bool DrawingWindow::Save() {
  if (!kept_) return false;
  // A drawing with no file path goes through the dialog instead.
  if (kept_->FullName().empty()) return SaveAs();
  try {
    // Not over a drawing another run of the product has open.
    auto lock = dvp::fs::DocumentLock::Take(kept_->FullName(), "the drawing");
    kept_->Save();
  } catch (const dvp::PlatformError& e) {
    QMessageBox::warning(this, QLatin1String(kProduct),
                         tr("The drawing could not be saved.\n%1").arg(QString::fromStdString(e.description())));
    // Refreshed on failure too, so the title and status reflect whatever Saved now reports.
    ShowFileState();
    return false;
  }
  ShowFileState();
  emit saved(QString::fromStdString(kept_->FullName()));
  return true;
}

bool DrawingWindow::SaveAs() {
  if (!kept_) return false;
  // The proposal is the current path, else the proposal_ callback's answer, else Drawing.dxf in
  // StartFolder.
  QString proposal = kept_->FullName().empty() ? (proposal_ ? proposal_() : QString())
                                               : QString::fromStdString(kept_->FullName());
  if (proposal.isEmpty()) proposal = StartFolder() + QStringLiteral("/Drawing.dxf");
  for (;;) {
    QString path = QFileDialog::getSaveFileName(this, tr("Save the drawing as"), proposal, tr("Drawing (*.dxf)"),
                                                nullptr, QFileDialog::DontUseNativeDialog);
    // An empty path means the dialog was cancelled; nothing is written.
    if (path.isEmpty()) return false;
    // For example, "plan" becomes "plan.dxf", while "plan.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".dxf");
    try {
      auto lock = dvp::fs::DocumentLock::Take(path.toStdString(), "the drawing");
      kept_->SaveAs(path.toStdString());
    } catch (const dvp::PlatformError& e) {
      // The file stays as it was; the user may pick another.
      QMessageBox::warning(this, QLatin1String(kProduct),
                           tr("The drawing could not be saved.\n%1").arg(QString::fromStdString(e.description())));
      // The dialog reopens at the path that failed; the loop ends only on cancel or on a
      // successful save.
      proposal = path;
      continue;
    }
    ShowFileState();
    emit saved(QString::fromStdString(kept_->FullName()));
    return true;
  }
}

bool DrawingWindow::ConfirmClose() {
  if (!Unsaved()) return true;
  raise();
  activateWindow();
  const auto answer = QMessageBox::warning(
      this, QLatin1String(kProduct), tr("Do you want to save the changes you made to '%1'?").arg(KeptName()),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  // Cancel, or closing the box with Escape, keeps the window open and the changes kept.
  if (answer != QMessageBox::Yes && answer != QMessageBox::No) return false;
  // If the save fails or its dialog is cancelled, this returns false, so the close is refused.
  if (answer == QMessageBox::Yes) return Save();
  // The optional discard_ callback runs only when the user declines to save; the state is then
  // shown again.
  if (discard_) discard_();
  ShowFileState();
  return true;
}

void DrawingWindow::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps the window open.
  if (!ConfirmClose()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

}  // namespace dvq::drawing
