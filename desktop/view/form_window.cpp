// A form's window: widgets built from the controls, shown from the model after every event.
#include "view/form_window.h"

#include <QCloseEvent>
#include <QTimer>

#include <algorithm>

#include "dvq/qt_view.h"
#include "view/control_widgets.h"

namespace dvq {

namespace {

constexpr int kMarginTwips = 240;       // right and bottom edge beyond the outermost control
constexpr int kMinTimerMs = 15;         // the shortest interval the windowing system keeps
constexpr int kFontPixels = 11;   // the form designer's 8-point font

bool OnScreen(const dvp::ui::Control& c) {
  return c.Kind() != "Timer" && c.Kind() != "MenuItem" && c.Kind() != "PopupMenu";
}

}  // namespace

FormWindow::FormWindow(QtView& view, dvp::ui::Form& form, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::CustomizeWindowHint),
      view_(view), form_(&form) {
  setObjectName(QString::fromStdString(form.Name()));
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The window itself holds the focus until the user gives it to a control, so that showing a
  // form raises no focus event the scripted view would not raise either.
  setFocusPolicy(Qt::StrongFocus);
  QFont font(QStringList{QString::fromStdString(form.FontName), QStringLiteral("DejaVu Sans"),
                         QStringLiteral("Liberation Sans")});
  font.setPixelSize(kFontPixels);
  setFont(font);
  Build();
}

FormWindow::~FormWindow() = default;

void FormWindow::Detach() {
  form_ = nullptr;
  for (Item& item : items_) {
    if (item.timer) item.timer->stop();
    item.control = nullptr;
  }
}

void FormWindow::Build() {
  for (Item& item : items_) {
    delete item.widget;
    delete item.timer;
  }
  items_.clear();
  built_ = form_->Controls();
  std::vector<QWidget*> frames;
  for (dvp::ui::Control* c : built_) {
    Item item{c, nullptr, nullptr};
    if (auto* box = dynamic_cast<dvp::ui::TextBox*>(c)) {
      item.widget = new TextBoxWidget(*this, *box, this);
    } else if (auto* check = dynamic_cast<dvp::ui::CheckBox*>(c)) {
      item.widget = new CheckBoxWidget(*this, *check, this);
    } else if (auto* bar = dynamic_cast<dvp::ui::ProgressBar*>(c)) {
      item.widget = new ProgressWidget(*bar, this);
    } else if (auto* timer = dynamic_cast<dvp::ui::Timer*>(c)) {
      item.timer = new QTimer(this);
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

void FormWindow::Resize() {
  int right = 0, bottom = 0;
  for (const dvp::ui::Control* c : built_) {
    if (!OnScreen(*c)) continue;
    right = std::max(right, c->Left + c->Width);
    bottom = std::max(bottom, c->Top + c->Height);
  }
  const QSize size(Pixels(right + kMarginTwips), Pixels(bottom + kMarginTwips));
  if (this->size() != size) setFixedSize(size);
}

void FormWindow::SyncItem(Item& item) {
  dvp::ui::Control* c = item.control;
  if (!c) return;
  if (item.timer) {
    const int interval = std::max(static_cast<dvp::ui::Timer*>(c)->Interval, kMinTimerMs);
    const bool run = c->Enabled && form_->IsShown();
    if (!run) item.timer->stop();
    else if (!item.timer->isActive() || item.timer->interval() != interval) item.timer->start(interval);
    return;
  }
  if (!item.widget) return;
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

void FormWindow::TabFrom(dvp::ui::Control* from, bool forward) {
  if (!form_) return;
  if (dvp::ui::Control* next = form_->NextInTabOrder(from, forward)) form_->SetFocus(next);
}

void FormWindow::closeEvent(QCloseEvent* event) {
  // The user closes the window: the form is unloaded, as the scripted view's `close` does.
  event->ignore();
  if (form_) Deliver([f = form_] { f->Unload(); });
}

bool FormWindow::focusNextPrevChild(bool next) {
  if (!form_) return QWidget::focusNextPrevChild(next);
  Deliver([this, next] { TabFrom(form_->ActiveControl(), next); });
  return true;
}

}  // namespace dvq
