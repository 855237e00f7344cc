// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed view: forms as windows with nested loops for modal ones, dialogs, the pointer.
#include "dvq/qt_view.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

#include "dialogs/dialogs.h"
#include "dvp/error.h"
#include "sheet/range_prompt.h"
#include "view/control_widgets.h"
#include "view/form_window.h"
#include "view/placement.h"

namespace dvq {

namespace {

constexpr int kFormAlreadyShown = 400;
constexpr dvp::ui::Point kPointerAway{-100000, -100000};

// The usable part of the screen that `area` stands on (its centre's), else of `widget`'s screen.
QRect ScreenArea(const QRect& area, const QWidget* widget) {
  QScreen* screen = area.isEmpty() ? nullptr : QGuiApplication::screenAt(area.center());
  return (screen ? screen : widget->screen())->availableGeometry();
}

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Close:
      return true;
    default:
      return false;
  }
}

std::string Describe(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const dvp::PlatformError& e) {
    return "Run-time error " + std::to_string(e.number()) + ": " + e.description();
  } catch (const std::exception& e) {
    return std::string("Run-time error: ") + e.what();
  } catch (...) {
    return "Run-time error: unknown error";
  }
}

}  // namespace

QtView::QtView() { qApp->installEventFilter(this); }

QtView::~QtView() {
  if (qApp) qApp->removeEventFilter(this);
  // Forms still open keep no window of this view, and no longer count as shown.
  for (auto& [form, window] : windows_) {
    const_cast<dvp::ui::Form*>(form)->MarkShown(false);
    window->Detach();
    if (window->loop) window->loop->exit();
    delete window;
  }
}

void QtView::SetMainWindow(QWidget* window) {
  // Open forms belong to the view, not to a main window that goes away before them.
  if (main_ && main_ != window)
    for (auto& [form, w] : windows_)
      if (w->parentWidget() == main_) w->setParent(nullptr, w->windowFlags());
  main_ = window;
}

void QtView::SetBusy(bool busy) { busy_ = busy; }

void QtView::SetOwnerWindow(std::uintptr_t handle, QRect frame) {
  // Only a window system that knows the other program's windows can make ours transient for
  // one (X11); elsewhere the handle means nothing to it.
  owner_.reset();
  if (handle && QGuiApplication::platformName() == QLatin1String("xcb"))
    owner_.reset(QWindow::fromWinId(static_cast<WId>(handle)));
  ownerFrame_ = frame;
  SetDialogOwner(owner_.get());
}

std::string QtView::DefaultFolder() const {
  std::string folder = defaultFolder_ ? defaultFolder_() : std::string();
  if (folder.empty() || !QDir(QString::fromStdString(folder)).exists()) folder = QDir::homePath().toStdString();
  return folder;
}

void QtView::ShowColorOn(const std::string& control, std::function<std::optional<std::int32_t>()> initial) {
  colorControl_ = control;
  initialColor_ = std::move(initial);
  color_.reset();
}

std::optional<QColor> QtView::ColorShownOn(const dvp::ui::Control& control) const {
  if (control.Name() != colorControl_ || !color_) return std::nullopt;
  const auto ref = static_cast<std::uint32_t>(*color_);
  return QColor(int(ref & 0xFFu), int((ref >> 8) & 0xFFu), int((ref >> 16) & 0xFFu));
}

void QtView::ShowNote(const QString& text) {
  // Under the window that was opened first and is still open: the add-in's main window.
  FormWindow* outer = nullptr;
  for (auto& [form, window] : windows_)
    if (!outer || window->property("opened").toInt() < outer->property("opened").toInt()) outer = window;
  if (outer) outer->SetNote(text);
}

bool QtView::BringToFront() {
  QWidget* front = nullptr;
  if (prompt_ && prompt_->isVisible()) front = prompt_;
  else if (!modal_.empty()) front = modal_.back();
  else if (dvp::ui::Form* f = ActiveForm()) front = Find(*f);
  if (!front) return false;
  front->show();
  front->raise();
  front->activateWindow();
  return true;
}

QWidget* QtView::DialogParent() const {
  if (!modal_.empty()) return modal_.back();
  if (main_) return main_;
  // Over another program's window: the form opened last (the progress window during an export).
  dvp::ui::Form* f = ActiveForm();
  return f ? Find(*f) : nullptr;
}

FormWindow* QtView::Find(const dvp::ui::Form& form) const {
  auto it = windows_.find(&form);
  return it == windows_.end() ? nullptr : it->second;
}

dvp::ui::Form* QtView::ActiveForm() const {
  if (!modal_.empty()) return modal_.back()->Model();
  FormWindow* last = nullptr;
  for (auto& [form, window] : windows_)
    if (!last || window->property("opened").toInt() > last->property("opened").toInt()) last = window;
  return last ? last->Model() : nullptr;
}

QWidget* QtView::WindowOf(const dvp::ui::Form& form) const { return Find(form); }

QWidget* QtView::WidgetOf(const dvp::ui::Control& control) const {
  FormWindow* w = Find(control.Owner());
  return w ? w->WidgetOf(control) : nullptr;
}

FormWindow* QtView::Open(dvp::ui::Form& form) {
  QWidget* over = modal_.empty() ? nullptr : modal_.back();
  auto* window = new FormWindow(*this, form, main_);
  static int opened = 0;
  window->setProperty("opened", ++opened);
  windows_[&form] = window;
  if (!main_) OwnTopLevel(window);
  if (initialColor_ && !colorControl_.empty() && form.Find(colorControl_)) color_ = initialColor_();
  window->Sync();
  Place(window, over);
  window->show();
  window->raise();
  window->activateWindow();
  if (!form.ActiveControl()) window->setFocus(Qt::ActiveWindowFocusReason);
  return window;
}

void QtView::Place(FormWindow* window, QWidget* over) {
  QRect place = window->frameGeometry();
  if (over) {
    // A form opened from another: centred over it, as dialogs open over their window.
    place.moveCenter(over->frameGeometry().center());
    window->move(place.topLeft());
    return;
  }
  // The first form: beside the sheet's data in the window the sheet is in.
  const QRect host = main_ ? main_->frameGeometry() : ownerFrame_;
  const QRect screen = ScreenArea(host, window);
  if (host.isEmpty()) {
    place.moveCenter(screen.center());
    window->move(place.topLeft());
    return;
  }
  window->move(BesideData(host, freeArea_ ? freeArea_() : QRect(), place.size(), screen));
}

void QtView::Discard(FormWindow* window) {
  window->Detach();
  window->hide();
  window->deleteLater();
}

void QtView::ShowModal(dvp::ui::Form& form) {
  if (form.IsShown()) throw dvp::PlatformError("Form already displayed; can't show modally", kFormAlreadyShown);
  form.MarkShown(true);
  FormWindow* window = Open(form);
  modal_.push_back(window);
  QEventLoop loop;
  window->loop = &loop;
  loop.exec();
  // The window is gone when the form was unloaded; it is still here when an error ended the loop.
  modal_.erase(std::remove(modal_.begin(), modal_.end(), window), modal_.end());
  auto it = windows_.find(&form);
  if (it != windows_.end() && it->second == window) {
    windows_.erase(it);
    window->loop = nullptr;
    form.MarkShown(false);
    Discard(window);
  }
  if (QWidget* next = DialogParent()) next->activateWindow();
  if (pending_) {
    std::exception_ptr error = std::exchange(pending_, nullptr);
    std::rethrow_exception(error);
  }
}

void QtView::ShowModeless(dvp::ui::Form& form) {
  if (form.IsShown()) return;
  form.MarkShown(true);
  Open(form);
}

void QtView::Closed(dvp::ui::Form& form) {
  form.MarkShown(false);
  auto it = windows_.find(&form);
  if (it == windows_.end()) return;
  FormWindow* window = it->second;
  windows_.erase(it);
  modal_.erase(std::remove(modal_.begin(), modal_.end(), window), modal_.end());
  if (window->loop) window->loop->exit();
  window->loop = nullptr;
  Discard(window);
}

void QtView::ShowPopup(dvp::ui::Form& form, dvp::ui::PopupMenu& menu) {
  QMenu popup(Find(form));
  popup.setObjectName(QString::fromStdString(menu.Name()));
  std::vector<std::pair<QAction*, dvp::ui::MenuItem*>> actions;
  for (dvp::ui::MenuItem* item : menu.Items) {
    QAction* a = popup.addAction(ToQt(item->Caption));
    a->setObjectName(QString::fromStdString(item->Name()));
    a->setCheckable(true);
    a->setChecked(item->Checked);
    a->setEnabled(item->Enabled);
    a->setVisible(item->Visible);
    actions.emplace_back(a, item);
  }
  QAction* picked = popup.exec(QCursor::pos());
  // The pick runs inside the handler that popped the menu up, as under the scripted view.
  for (auto& [action, item] : actions)
    if (action == picked) item->UserClick();
}

void QtView::Repaint(dvp::ui::Control& control) {
  FormWindow* window = Find(control.Owner());
  if (!window) return;
  // A progress bar is told every value (the export sets it for every point): it is painted
  // again only when the whole percentage it shows changes.
  if (auto* bar = dynamic_cast<const dvp::ui::ProgressBar*>(&control)) {
    auto* shown = qobject_cast<QProgressBar*>(window->WidgetOf(control));
    if (shown && shown->value() == bar->Percent() && shown->isVisibleTo(window) == bar->Visible &&
        shown->isEnabled() == bar->Enabled)
      return;
  }
  window->SyncControl(control);
  if (QWidget* w = window->WidgetOf(control)) w->repaint();
}

void QtView::DoEvents() {
  SyncAll();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  emit modelTouched();
}

dvp::ui::Point QtView::CursorPos() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

dvp::ui::Point QtView::ScreenToClient(const dvp::ui::Control& control, dvp::ui::Point screen) {
  QWidget* w = WidgetOf(control);
  if (!w || !w->isVisible()) return kPointerAway;
  const QPoint p = w->mapFromGlobal(QPoint(screen.x, screen.y));
  return {p.x(), p.y()};
}

int QtView::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  return MessageBox(DialogParent(), prompt, buttons, title);
}

bool QtView::GetOpenFileName(dvp::ui::OpenFileName& ofn) {
  return OpenFileDialog(DialogParent(), ofn, DefaultFolder());
}
bool QtView::GetSaveFileName(dvp::ui::OpenFileName& ofn) {
  return SaveFileDialog(DialogParent(), ofn, DefaultFolder());
}

bool QtView::ChooseColor(dvp::ui::ChooseColorRecord& cc) {
  if (!ColorDialog(DialogParent(), cc)) return false;
  if (!colorControl_.empty()) {
    color_ = cc.rgbResult;
    SyncAll();
  }
  return true;
}

std::optional<std::string> QtView::InputRange(const std::string& prompt, const std::string& title) {
  // Owned by the form that asks, so it stays above it; beside it, so it hides none of it.
  QWidget* form = modal_.empty() ? nullptr : modal_.back();
  RangePrompt dialog(form ? form : main_.data(), prompt, title, rangeSource_);
  if (!form && !main_) OwnTopLevel(&dialog);
  dialog.adjustSize();
  if (form)
    dialog.move(NextTo(form->frameGeometry(), dialog.frameGeometry().size(), ScreenArea(form->frameGeometry(), form)));
  prompt_ = &dialog;
  // While the prompt is up the sheet takes the user's picks and the forms wait.
  picking_ = true;
  if (rangeSource_) rangeSource_->BeginPick([&dialog](const std::string& a) { dialog.SetAddress(a); });
  struct End {
    QtView& view;
    ~End() {
      view.picking_ = false;
      if (view.rangeSource_) view.rangeSource_->EndPick();
    }
  } end{*this};
  return dialog.Ask();
}

void QtView::Deliver(FormWindow* window, const std::function<void()>& event) {
  if (window && !window->Model()) return;   // the form has gone: its window only waits to go
  if (window) ++window->delivering;
  try {
    event();
  } catch (...) {
    ReportError(std::current_exception());
  }
  if (window) --window->delivering;
  SyncAll();
  emit modelTouched();
}

void QtView::ReportError(const std::exception_ptr& error) {
  // Inside a modal form the error ends its loop and leaves its ShowModal, to the caller that
  // showed it; elsewhere it is shown.
  if (!modal_.empty()) {
    if (!pending_) pending_ = error;
    if (modal_.back()->loop) modal_.back()->loop->exit();
    return;
  }
  MessageBox(DialogParent(), Describe(error), dvp::ui::vbOKOnly | dvp::ui::vbCritical, "Dorvane Rori");
}

void QtView::SyncAll() {
  std::vector<FormWindow*> open;
  for (auto& [form, window] : windows_) open.push_back(window);
  for (FormWindow* w : open)
    if (std::find_if(windows_.begin(), windows_.end(), [w](auto& e) { return e.second == w; }) != windows_.end())
      w->Sync();
}

bool QtView::Blocked(const QWidget* window) const {
  bool isForm = false;
  for (auto& [form, w] : windows_) isForm = isForm || w == window;
  if (picking_) return isForm;
  if (!modal_.empty()) return window == main_ || (isForm && window != modal_.back());
  if (busy_) return window == main_;
  return false;
}

bool QtView::eventFilter(QObject* watched, QEvent* event) {
  if (!IsInput(event->type()) || !watched->isWidgetType()) return false;
  QWidget* top = static_cast<QWidget*>(watched)->window();
  if (!Blocked(top)) return false;
  // A click on a waiting window, or closing it, brings the window that has the user's attention
  // forward. A close is refused: the window and what it holds stay until that window is done.
  if (event->type() == QEvent::Close) event->ignore();
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Close) {
    QWidget* front = picking_ ? (prompt_ ? prompt_.data() : main_.data()) : DialogParent();
    if (front && front != top) {
      front->raise();
      front->activateWindow();
    }
  }
  return true;
}

}  // namespace dvq
