// The windowed view: forms as windows with nested loops for modal ones, dialogs, the pointer.
#include "dvq/qt_view.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>

#include <algorithm>

#include "dialogs/dialogs.h"
#include "dvp/error.h"
#include "sheet/range_prompt.h"
#include "view/control_widgets.h"
#include "view/form_window.h"

namespace dvq {

namespace {

constexpr int kFormAlreadyShown = 400;
constexpr dvp::ui::Point kPointerAway{-100000, -100000};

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

QWidget* QtView::DialogParent() const {
  if (!modal_.empty()) return modal_.back();
  return main_;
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
  QWidget* over = DialogParent();
  auto* window = new FormWindow(*this, form, main_);
  static int opened = 0;
  window->setProperty("opened", ++opened);
  windows_[&form] = window;
  window->Sync();
  // Centred over the window it belongs to, else on the screen.
  const QRect area = over ? over->frameGeometry() : window->screen()->availableGeometry();
  QRect place = window->frameGeometry();
  place.moveCenter(area.center());
  window->move(place.topLeft());
  window->show();
  window->raise();
  window->activateWindow();
  if (!form.ActiveControl()) window->setFocus(Qt::ActiveWindowFocusReason);
  return window;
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

bool QtView::GetOpenFileName(dvp::ui::OpenFileName& ofn) { return OpenFileDialog(DialogParent(), ofn); }
bool QtView::GetSaveFileName(dvp::ui::OpenFileName& ofn) { return SaveFileDialog(DialogParent(), ofn); }

bool QtView::ChooseColor(dvp::ui::ChooseColorRecord& cc) { return ColorDialog(DialogParent(), cc); }

std::optional<std::string> QtView::InputRange(const std::string& prompt, const std::string& title) {
  RangePrompt dialog(main_ ? main_.data() : DialogParent(), prompt, title, rangeSource_);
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
  // A click on a waiting window brings the window that has the user's attention forward.
  if (event->type() == QEvent::MouseButtonPress) {
    QWidget* front = picking_ ? main_.data() : DialogParent();
    if (front && front != top) {
      front->raise();
      front->activateWindow();
    }
  }
  return true;
}

}  // namespace dvq
