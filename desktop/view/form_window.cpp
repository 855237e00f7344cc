// SPDX-License-Identifier: GPL-3.0-or-later
// A form's window: widgets built from the controls, shown from the model after every event.
#include "view/form_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "dvq/qt_view.h"
#include "view/control_widgets.h"

namespace dvq {

namespace {

// Resize adds this to the outermost control edges; at 15 twips per pixel it is 16 pixels of
// margin.
constexpr int kMarginTwips = 240;       // right and bottom edge beyond the outermost control
// SyncItem runs a timer at the larger of its Interval and this, so an Interval of 0 or 5 gives a
// 15 ms tick.
constexpr int kMinTimerMs = 15;         // the shortest interval the windowing system keeps
constexpr int kFontPixels = 11;   // the form designer's 8-point font

// Timers, menu items and popup menus get no widget from Build and take no part in the window size
// Resize works out.
bool OnScreen(const dvp::ui::Control& c) {
  return c.Kind() != "Timer" && c.Kind() != "MenuItem" && c.Kind() != "PopupMenu";
}

}  // namespace

// Only pictures with a Click handler count. "Picture1(7)" gives "Picture1"; "(7)", "Picture1" and
// "Picture1(7" give empty, as does any other kind.
std::string PictureArray(const dvp::ui::Control& control) {
  if (control.Kind() != "Picture" || !control.Click) return {};
  const std::string& name = control.Name();
  const std::size_t open = name.find('(');
  if (open == std::string::npos || open == 0 || name.back() != ')') return {};
  return name.substr(0, open);
}

// Widgets are made here, but their place, texts and states come only from a later Sync.
FormWindow::FormWindow(QtView& view, dvp::ui::Form& form, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      view_(view), form_(&form) {
  setObjectName(QString::fromStdString(form.Name()));
  // A close never deletes the window: closeEvent ignores it and only asks the model to unload the
  // form.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window itself holds the focus until the user gives it to a control, so that showing a
  // form raises no focus event the scripted view would not raise either.
  setFocusPolicy(Qt::StrongFocus);
  // The form's own font family first, then two common fallbacks for a system that lacks it.
  QFont font(QStringList{QString::fromStdString(form.FontName), QStringLiteral("DejaVu Sans"),
                         QStringLiteral("Liberation Sans")});
  font.setPixelSize(kFontPixels);
  setFont(font);
  Build();
}

FormWindow::~FormWindow() = default;

// Once the form is gone, Sync, TabFrom, Press and the rest return at once; stopped timers deliver
// no Tick, and controlless items are skipped by SyncItem.
void FormWindow::Detach() {
  form_ = nullptr;
  for (Item& item : items_) {
    if (item.timer) item.timer->stop();
    item.control = nullptr;
  }
}

// Deletes the previous widgets and timers before making new ones, so a rebuild leaves no stale
// children behind.
void FormWindow::Build() {
  for (Item& item : items_) {
    delete item.widget;
    delete item.timer;
  }
  items_.clear();
  // Sync compares this copy with the form's current list and rebuilds when they differ.
  built_ = form_->Controls();
  std::vector<QWidget*> frames;
  for (dvp::ui::Control* c : built_) {
    Item item{c, nullptr, nullptr};
    // Every control gets an Item, even one with neither widget nor timer (menus), so SyncControl
    // and WidgetOf still find it and return null for it.
    if (auto* box = dynamic_cast<dvp::ui::TextBox*>(c)) {
      item.widget = new TextBoxWidget(*this, *box, this);
    } else if (auto* check = dynamic_cast<dvp::ui::CheckBox*>(c)) {
      item.widget = new CheckBoxWidget(*this, *check, this);
    } else if (auto* bar = dynamic_cast<dvp::ui::ProgressBar*>(c)) {
      item.widget = new ProgressWidget(*bar, this);
    } else if (auto* timer = dynamic_cast<dvp::ui::Timer*>(c)) {
      item.timer = new QTimer(this);
      // The check runs when the tick arrives, so a timer disabled since the last sync raises no
      // Tick.
      connect(item.timer, &QTimer::timeout, this, [this, timer] {
        Deliver([timer] {
          if (timer->Enabled && timer->Tick) timer->Tick();
        });
      });
    } else if (dynamic_cast<dvp::ui::Frame*>(c)) {
      item.widget = new FrameWidget(*c, this);
      frames.push_back(item.widget);
    } else if (c->Kind() == "Label") {
      item.widget = new LabelWidget(*this, *c, this);
    } else if (OnScreen(*c)) {
      item.widget = new PictureWidget(*this, *c, this);   // pictures, images, hover buttons
    }
    items_.push_back(item);
  }
  // A frame lies behind the controls drawn over it.
  for (QWidget* f : frames) f->lower();
}

// Example: a control at Left 1200, Width 1500 gives right 2700; with the 240 margin that is 2940
// twips, 196 pixels.
void FormWindow::Resize() {
  int right = 0, bottom = 0;
  for (const dvp::ui::Control* c : built_) {
    if (!OnScreen(*c)) continue;
    right = std::max(right, c->Left + c->Width);
    bottom = std::max(bottom, c->Top + c->Height);
  }
  QSize size(Pixels(right + kMarginTwips), Pixels(bottom + kMarginTwips));
  if (note_ && note_->isVisibleTo(this)) {
    // The note spans the width less 8 pixels each side, starts 4 pixels above the margin's edge,
    // and the window grows by its height plus 4.
    const int h = note_->heightForWidth(size.width() - 16);
    note_->setGeometry(8, size.height() - 4, size.width() - 16, h);
    size.rheight() += h + 4;
  }
  // A fixed size: the user cannot resize the form, and an unchanged size is not set again.
  if (this->size() != size) setFixedSize(size);
}

void FormWindow::SyncItem(Item& item) {
  dvp::ui::Control* c = item.control;
  if (!c) return;
  if (item.timer) {
    // The QTimer is restarted only when it is idle or its interval changed, so repeated syncs do
    // not keep resetting a running count.
    const int interval = std::max(static_cast<dvp::ui::Timer*>(c)->Interval, kMinTimerMs);
    const bool run = c->Enabled && form_->IsShown();
    if (!run) item.timer->stop();
    else if (!item.timer->isActive() || item.timer->interval() != interval) item.timer->start(interval);
    return;
  }
  if (!item.widget) return;
  // Build paired each control with its widget type, so the widget's dynamic type chooses the Show
  // and the control's static cast matches it.
  if (auto* w = dynamic_cast<TextBoxWidget*>(item.widget)) w->Show(*static_cast<dvp::ui::TextBox*>(c));
  else if (auto* w = dynamic_cast<CheckBoxWidget*>(item.widget)) w->Show(*static_cast<dvp::ui::CheckBox*>(c));
  else if (auto* w = dynamic_cast<ProgressWidget*>(item.widget)) w->Show(*static_cast<dvp::ui::ProgressBar*>(c));
  else if (auto* w = dynamic_cast<FrameWidget*>(item.widget)) w->Show(*c);
  else if (auto* w = dynamic_cast<LabelWidget*>(item.widget)) w->Show(*c);
  else if (auto* w = dynamic_cast<PictureWidget*>(item.widget)) w->Show(*c);
}

void FormWindow::Sync() {
  // Showing the focus raises focus events, whose handlers ask for another sync: one at a time.
  if (!form_ || syncing_) return;
  syncing_ = true;
  // Clears syncing_ on every way out of Sync, an exception included.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{syncing_};
  if (built_ != form_->Controls()) Build();
  const QString title = ToQt(form_->Caption);
  if (windowTitle() != title) setWindowTitle(title);
  Resize();
  for (Item& item : items_) SyncItem(item);
  // The focus where the model has it.
  if (dvp::ui::Control* active = form_->ActiveControl()) {
    QWidget* w = WidgetOf(*active);
    // Only a visible, enabled widget that lacks the focus gets it, so a sync that finds the focus
    // already right raises no focus event.
    if (w && w->isVisibleTo(this) && w->isEnabled() && focusWidget() != w) w->setFocus(Qt::OtherFocusReason);
  }
}

void FormWindow::SyncControl(const dvp::ui::Control& control) {
  for (Item& item : items_)
    if (item.control == &control) SyncItem(item);
}

QWidget* FormWindow::WidgetOf(const dvp::ui::Control& control) const {
  for (const Item& item : items_)
    if (item.control == &control) return item.widget;
  return nullptr;
}

void FormWindow::Deliver(const std::function<void()>& event) { view_.Deliver(this, event); }

// Example with stops A, B, C: from B, forward gives C and backward A; from a label between A and B
// (at 0), forward gives B and backward A; with a null or leading from (at -1), forward gives A and
// backward C.
void FormWindow::TabFrom(dvp::ui::Control* from, bool forward) {
  if (!form_) return;
  // The focus moved by the keyboard: controls show where it is.
  setAttribute(Qt::WA_KeyboardFocusChange);
  // The stops in creation order: controls that take the focus, and each picture array once, at
  // its picked picture (the one in its highlighted look), else its first.
  std::vector<dvp::ui::Control*> stops;
  std::vector<std::string> arrays;
  int at = -1;   // the stop `from` is, or the last stop before it
  bool fromIsStop = false;
  for (dvp::ui::Control* c : form_->Controls()) {
    const std::string array = PictureArray(*c);
    const bool usable = c->Enabled && c->Visible;
    if (!array.empty()) {
      const bool seen = std::find(arrays.begin(), arrays.end(), array) != arrays.end();
      if (!seen && usable) {
        arrays.push_back(array);
        dvp::ui::Control* target = c;
        // The last picture of the array whose shown picture ends in "_sel" is the stop; with none,
        // the first usable picture is.
        for (dvp::ui::Control* o : form_->Controls())
          if (PictureArray(*o) == array && o->ShownPicture().size() > 4 &&
              o->ShownPicture().compare(o->ShownPicture().size() - 4, 4, "_sel") == 0)
            target = o;
        stops.push_back(target);
        // Any picture of the array stands on the array's one stop, so Tab leaves the array
        // whichever picture had the focus.
        if (from && PictureArray(*from) == array) {
          at = static_cast<int>(stops.size()) - 1;
          fromIsStop = true;
        }
      }
      // Array pictures never become stops of their own, even when unusable or seen before.
      continue;
    }
    const bool stop = usable && c->CanFocus();
    if (stop) stops.push_back(c);
    if (c == from) {
      at = static_cast<int>(stops.size()) - 1;
      fromIsStop = stop;
    }
  }
  if (stops.empty()) return;
  const int n = static_cast<int>(stops.size());
  int next;
  if (forward) next = (at + 1) % n;
  else next = fromIsStop ? (at - 1 + n) % n : (at + n) % n;
  if (next < 0) next = n - 1;
  form_->SetFocus(stops[static_cast<std::size_t>(next)]);
}

// The first pointer-tracking control in creation order whose name starts with the prefix and that
// is enabled and visible.
dvp::ui::Control* FormWindow::ButtonNamed(const std::string& prefix) const {
  if (!form_) return nullptr;
  for (dvp::ui::Control* c : form_->Controls())
    if (c->TracksPointer() && c->Name().rfind(prefix, 0) == 0 && c->Enabled && c->Visible) return c;
  return nullptr;
}

void FormWindow::Press(dvp::ui::Control* button) {
  if (!button || !form_) return;
  // The state is checked again when the event runs, so a button disabled in between is not
  // clicked.
  Deliver([button] {
    if (button->Enabled && button->Visible && button->Click) button->Click();
  });
}

// Example: from at Left 600, Top 300 and dx 1, only pictures with Top exactly 300 and Left above
// 600 qualify; Left 900 wins over 1200, and one at Top 301 never counts.
void FormWindow::MoveInArray(dvp::ui::Control* from, int dx, int dy) {
  if (!form_) return;
  const std::string array = PictureArray(*from);
  dvp::ui::Control* best = nullptr;
  int bestDistance = INT_MAX;
  for (dvp::ui::Control* c : form_->Controls()) {
    if (c == from || PictureArray(*c) != array || !c->Enabled || !c->Visible) continue;
    const int along = dx ? (c->Left - from->Left) * dx : (c->Top - from->Top) * dy;
    const int across = dx ? c->Top - from->Top : c->Left - from->Left;
    if (along <= 0 || across != 0) continue;
    if (along < bestDistance) {
      best = c;
      bestDistance = along;
    }
  }
  if (!best) return;
  // Marks the move as a keyboard one so the controls draw where the focus is.
  setAttribute(Qt::WA_KeyboardFocusChange);
  Deliver([this, best] {
    form_->SetFocus(best);
    best->UserClick();
  });
}

// The label is made on first use; empty text hides it, and Resize then gives the window its height
// back.
void FormWindow::SetNote(const QString& text) {
  if (!note_) {
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("note"));
    note_->setWordWrap(true);
    note_->setTextFormat(Qt::PlainText);
    note_->setStyleSheet(QStringLiteral("color: #7a4a00;"));
  }
  note_->setText(text);
  note_->setToolTip(text);
  note_->setVisible(!text.isEmpty());
  Resize();
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
  // Keys no control took: Esc cancels, Enter confirms, as in desktop dialogs.
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Keys reach here only when the focused control passed them on.
  if (plain && event->key() == Qt::Key_Escape) return PressCancel();
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) return PressDefault();
  QWidget::keyPressEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The user closes the window: the form is unloaded, as the scripted view's `close` does.
  event->ignore();
  if (form_) Deliver([f = form_] { f->Unload(); });
}

bool FormWindow::focusNextPrevChild(bool next) {
  if (!form_) return QWidget::focusNextPrevChild(next);
  // Replaces Qt's own focus chain with the model's order; true tells Qt the move is handled. After
  // Detach, Qt's default traversal applies.
  Deliver([this, next] { TabFrom(form_->ActiveControl(), next); });
  return true;
}

}  // namespace dvq
