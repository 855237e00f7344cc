// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A user at the windowed view: follows the scripted view's action lines (click, type, key,
// select, menu, close, answer ...) with real mouse and key events on the widgets, from the event
// loop, so that actions keep coming while a modal form, a pop-up menu or a dialog holds its own
// loop. Answers wait in a queue and go to the next dialog of their kind; a dialog with none
// gets what the scripted view gives it (the default button, else cancel). When the lines are
// used up, open forms are closed as a user closes them.
//
// Beyond the scripted view's actions, a keyboard-only user: `press KEY [N]` (Tab, Backtab, Enter,
// Escape, Space, Left, Right, Up, Down, Backspace; N times) and `keys TEXT` go to the widget that
// has the focus in the form the user works in, as the window system sends them.
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dvp/ascii.h"
#include "dvp/forms.h"
#include "dvp/spreadsheet.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"

namespace dvtest {

inline std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t b = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > b) w.push_back(s.substr(b, i - b));
  }
  return w;
}

// The pointer arrives over a widget: the cursor moves there and the widget gets the enter and
// move events a windowing system sends (the offscreen platform sends them to the first window
// under the pointer, whatever lies on top).
inline void PointerTo(QWidget* w, QPoint at) {
  const QPoint global = w->mapToGlobal(at);
  QCursor::setPos(global);
  QEnterEvent enter(at, w->mapTo(w->window(), at), global);
  QApplication::sendEvent(w, &enter);
  QMouseEvent move(QEvent::MouseMove, at, w->mapTo(w->window(), at), global, Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

// A widget's own click, with the pointer moved there first (so hover buttons see it come).
inline void ClickWidget(QWidget* w, QPoint at = {}, Qt::KeyboardModifiers mods = {}) {
  if (at.isNull()) at = w->rect().center();
  PointerTo(w, at);
  QTest::mouseClick(w, Qt::LeftButton, mods, at);
}

inline QWidget* VisibleTopLevel(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
  return nullptr;
}

class UiDriver {
 public:
  UiDriver(dvq::QtView& view, std::vector<std::string> lines, dvq::SheetWindow* sheet = nullptr)
      : view_(view), lines_(std::move(lines)), sheet_(sheet) {}

  void Start() { Schedule(); }
  // The user's hand where the sheet is another program's: called with the range prompt and the
  // answer waiting for it; when it returns true it has picked the cells itself, and the prompt's
  // OK is clicked on what it shows.
  using RangePick = std::function<bool(QWidget* prompt, const std::string& answer)>;
  void SetRangePick(RangePick pick) { rangePick_ = std::move(pick); }
  bool Done() const { return done_; }
  const std::vector<std::string>& Problems() const { return problems_; }
  // What `probe CONTROL` lines saw: the text a label or text box showed, or for `probe focus`
  // the name of the control with the focus (in the model and on screen, "model/screen").
  const std::map<std::string, std::string>& Probes() const { return probes_; }
  // The texts of the message boxes answered, in order.
  const std::vector<std::string>& Messages() const { return messages_; }
  // The folders the file dialogs answered started in, in order.
  const std::vector<std::string>& DialogFolders() const { return folders_; }
  // `do NAME` lines call the test's action of that name from the event loop (for what happens
  // outside the add-in's forms: the drawing window, the spreadsheet window).
  void SetAction(const std::string& name, std::function<void()> action) { actions_[name] = std::move(action); }

 private:
  struct Answer {
    std::string kind, value;
  };

  void Schedule() { QTimer::singleShot(15, &context_, [this] { Tick(); }); }

  // How many loops of windows and dialogs are open now.
  int Depth() const {
    int d = view_.ModalCount();
    if (VisibleTopLevel("RangePrompt")) ++d;
    if (QApplication::activeModalWidget()) ++d;
    if (QApplication::activePopupWidget()) ++d;
    return d;
  }

  void Tick() {
    if (done_) return;
    // A line that is running and has opened nothing new: wait until it returns.
    if (!running_.empty() && Depth() <= running_.back()) return Schedule();
    if (AnswerDialog()) return Schedule();
    if (next_ >= lines_.size()) {
      if (dvp::ui::Form* f = view_.ActiveForm()) {   // the script ends: close what is open
        Schedule();
        if (QWidget* w = view_.WindowOf(*f)) w->close();
        return;
      }
      // Answers still queued wait a while for the dialogs that come after the forms closed.
      if (!answers_.empty() && ++idle_ < kIdleTicks) return Schedule();
      done_ = true;
      return;
    }
    const std::string line = lines_[next_];
    const auto w = Words(line);
    const std::string act = dvp::AsciiLower(w.empty() ? "" : w[0]);
    if (act == "answer") {
      answers_.push_back({dvp::AsciiLower(w.at(1)), line.substr(line.find(w.at(1)) + w.at(1).size() + 1)});
      ++next_;
      return Schedule();
    }
    if (!Ready(act, w)) {
      if (std::getenv("DV_DRIVER_DEBUG")) {
        QWidget* t = w.size() > 1 ? WidgetOf(w[1]) : nullptr;
        fprintf(stderr, "wait %s form=%s widget=%p vis=%d en=%d modal=%p popup=%p depth=%d\n", line.c_str(),
                view_.ActiveForm() ? view_.ActiveForm()->Name().c_str() : "-", (void*)t, t ? t->isVisible() : -1,
                t ? t->isEnabled() : -1, (void*)QApplication::activeModalWidget(), (void*)QApplication::activePopupWidget(), Depth());
      }
      if (++waits_ > 400) {
        problems_.push_back("never ready: " + line);
        ++next_;
        waits_ = 0;
      }
      return Schedule();
    }
    ++next_;
    waits_ = 0;
    if (std::getenv("DV_DRIVER_DEBUG")) fprintf(stderr, "run %s\n", line.c_str());
    Schedule();
    running_.push_back(Depth());
    Run(act, w, line);
    running_.pop_back();
  }

  QWidget* WidgetOf(const std::string& name) const {
    dvp::ui::Form* f = view_.ActiveForm();
    dvp::ui::Control* c = f ? f->Find(name) : nullptr;
    return c ? view_.WidgetOf(*c) : nullptr;
  }

  bool Ready(const std::string& act, const std::vector<std::string>& w) const {
    if (act == "menu") return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
    if (act == "close" || act == "show" || act == "probe") return view_.ActiveForm() != nullptr;
    if (act == "do") return !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
    if (act == "press" || act == "keys")
      return KeyTarget() && KeyTarget()->isVisible() && !QApplication::activeModalWidget() &&
             !QApplication::activePopupWidget();
    QWidget* target = w.size() > 1 ? WidgetOf(w[1]) : nullptr;
    return target && target->isVisible() && target->isEnabled() && target->window()->isVisible() &&
           !QApplication::activeModalWidget() && !QApplication::activePopupWidget();
  }

  // Where keys go: the widget with the focus in the form the user works in (its window when no
  // control has it).
  QWidget* KeyTarget() const {
    dvp::ui::Form* f = view_.ActiveForm();
    QWidget* w = f ? view_.WindowOf(*f) : nullptr;
    if (!w) return nullptr;
    return w->focusWidget() ? w->focusWidget() : w;
  }

  static int KeyCode(const std::string& name, Qt::KeyboardModifiers& mods) {
    const std::string k = dvp::AsciiLower(name);
    mods = {};
    if (k == "tab") return Qt::Key_Tab;
    if (k == "backtab") {
      mods = Qt::ShiftModifier;
      return Qt::Key_Backtab;
    }
    if (k == "enter") return Qt::Key_Return;
    if (k == "escape") return Qt::Key_Escape;
    if (k == "space") return Qt::Key_Space;
    if (k == "left") return Qt::Key_Left;
    if (k == "right") return Qt::Key_Right;
    if (k == "up") return Qt::Key_Up;
    if (k == "down") return Qt::Key_Down;
    if (k == "backspace") return Qt::Key_Backspace;
    return 0;
  }

  // Focus as a click gives it (the caret goes after the text).
  static void Focus(QWidget* target) {
    if (target->window()->focusWidget() != target) target->setFocus(Qt::MouseFocusReason);
  }

  void Run(const std::string& act, const std::vector<std::string>& w, const std::string& line) {
    if (act == "show") return;
    if (act == "do") {
      auto it = actions_.find(w.at(1));
      if (it == actions_.end()) return problems_.push_back("no action: " + line);
      return it->second();
    }
    if (act == "probe") {
      dvp::ui::Form* f = view_.ActiveForm();
      if (w.at(1) == "focus") {
        const dvp::ui::Control* model = f->ActiveControl();
        std::string screen = "-";
        for (dvp::ui::Control* c : f->Controls())
          if (view_.WidgetOf(*c) && view_.WidgetOf(*c) == view_.WindowOf(*f)->focusWidget()) screen = c->Name();
        probes_["focus"] = (model ? model->Name() : "-") + "/" + screen;
        return;
      }
      QWidget* target = WidgetOf(w[1]);
      if (auto* label = qobject_cast<QLabel*>(target)) probes_[w[1]] = label->text().toStdString();
      else if (auto* box = qobject_cast<QLineEdit*>(target)) probes_[w[1]] = box->text().toStdString();
      return;
    }
    if (act == "close") {
      if (QWidget* win = view_.WindowOf(*view_.ActiveForm())) win->close();
      return;
    }
    if (act == "press") {
      Qt::KeyboardModifiers mods;
      const int key = KeyCode(w.at(1), mods);
      if (!key) return problems_.push_back("unknown key: " + line);
      const int times = w.size() > 2 ? std::stoi(w[2]) : 1;
      // One key at a time: a key may open a window (Enter on a button) whose loop takes the rest.
      QTest::keyClick(KeyTarget(), static_cast<Qt::Key>(key), mods);
      if (times > 1) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(next_),
                      "press " + w[1] + " " + std::to_string(times - 1));
      }
      return;
    }
    if (act == "keys") {
      QTest::keyClicks(KeyTarget(), QString::fromStdString(line.substr(line.find(w.at(1)))));
      return;
    }
    if (act == "menu") {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      for (QAction* a : menu->actions())
        if (a->objectName() == QString::fromStdString(w.at(1))) {
          PointerTo(menu, menu->actionGeometry(a).center());
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
          return;
        }
      problems_.push_back("no item: " + line);
      menu->close();
      return;
    }
    QWidget* target = WidgetOf(w.at(1));
    if (act == "click") {
      ClickWidget(target);
    } else if (act == "type") {
      Focus(target);
      QTest::keyClicks(target, QString::fromStdString(line.substr(line.find(w[1]) + w[1].size() + 1)));
    } else if (act == "key") {
      Focus(target);
      const std::string k = dvp::AsciiLower(w.at(2));
      QTest::keyClick(target, k == "enter" ? Qt::Key_Return : k == "tab" ? Qt::Key_Tab : Qt::Key_Backspace);
    } else if (act == "select") {
      Focus(target);
      auto* box = qobject_cast<QLineEdit*>(target);
      if (w.size() == 4) box->setSelection(std::stoi(w[2]), std::stoi(w[3]));
      else box->selectAll();
    } else {
      problems_.push_back("unknown action: " + line);
    }
  }

  bool TakeAnswer(const std::string& kind, std::string& value) {
    for (auto it = answers_.begin(); it != answers_.end(); ++it)
      if (it->kind == kind || (kind == "color" && it->kind == "colour")) {
        value = it->value;
        answers_.erase(it);
        return true;
      }
    return false;
  }

  // Answers a dialog that is up; true when one was answered.
  bool AnswerDialog() {
    std::string value;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      messages_.push_back(box->text().toStdString());
      QAbstractButton* chosen = box->defaultButton();
      if (TakeAnswer("message", value))
        for (QAbstractButton* b : box->buttons())
          if (dvp::AsciiLower(b->text().remove(QLatin1Char('&')).toStdString()) == dvp::AsciiLower(value)) chosen = b;
      chosen->click();
      return true;
    }
    if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
      if (TakeAnswer("color", value) && dvp::AsciiLower(value) != "cancel") {
        dialog->setCurrentColor(QColor(QStringLiteral("#") + QString::fromStdString(value)));
        dialog->accept();
      } else {
        dialog->reject();
      }
      return true;
    }
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      folders_.push_back(dialog->directory().absolutePath().toStdString());
      if (TakeAnswer("file", value) && dvp::AsciiLower(value) != "cancel") {
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(value));
        static_cast<QDialog*>(dialog)->accept();
      } else {
        dialog->reject();
      }
      return true;
    }
    if (QWidget* prompt = VisibleTopLevel("RangePrompt")) {
      auto* buttons = prompt->findChild<QDialogButtonBox*>();
      if (!TakeAnswer("range", value) || dvp::AsciiLower(value) == "cancel") {
        buttons->button(QDialogButtonBox::Cancel)->click();
        return true;
      }
      if (!rangePick_ || !rangePick_(prompt, value)) PickInSheet(value, prompt);
      buttons->button(QDialogButtonBox::Ok)->click();
      return true;
    }
    return false;
  }

  // Picks whole columns ("B:D") by clicking their letters, shift-clicking the last; any other
  // answer is typed into the prompt.
  void PickInSheet(const std::string& value, QWidget* prompt) {
    const auto colon = value.find(':');
    const bool columns = sheet_ && colon != std::string::npos &&
                         value.find_first_of("$0123456789!") == std::string::npos;
    if (!columns) {
      prompt->findChild<QLineEdit*>(QStringLiteral("address"))->setText(QString::fromStdString(value));
      return;
    }
    QHeaderView* header = sheet_->Grid()->horizontalHeader();
    const int first = dvp::xl::ColumnNumber(value.substr(0, colon)) - 1;
    const int last = dvp::xl::ColumnNumber(value.substr(colon + 1)) - 1;
    auto at = [header](int section) {
      return QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    };
    ClickWidget(header->viewport(), at(first));
    if (last != first) ClickWidget(header->viewport(), at(last), Qt::ShiftModifier);
  }

  dvq::QtView& view_;
  std::vector<std::string> lines_;
  dvq::SheetWindow* sheet_;
  std::size_t next_ = 0;
  int waits_ = 0;
  QObject context_;   // pending ticks go with the driver
  bool done_ = false;
  std::vector<int> running_;
  std::deque<Answer> answers_;
  std::vector<std::string> problems_;
  std::map<std::string, std::string> probes_;
  RangePick rangePick_;
  std::vector<std::string> messages_;
  std::vector<std::string> folders_;
  std::map<std::string, std::function<void()>> actions_;
  static constexpr int kIdleTicks = 200;
  int idle_ = 0;
};

}  // namespace dvtest
