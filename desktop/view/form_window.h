// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One form as a top-level window: a widget per control at the control's position and size
// (twips / 15 logical pixels; Qt scales logical pixels with the screen's device pixel ratio),
// a QTimer per enabled timer, and the model's Tab order.
//
// Keys as in desktop dialogs: Esc presses the form's Cancel button (a hover button named
// hovCancel...), Enter its default button (hovOK...) unless the control with the focus gives
// Enter a meaning of its own, Space or Enter press the focused button. A row of pictures that
// the user picks from (a control array such as Picture1(0)...Picture1(19)) is one Tab stop,
// at the picked picture; the arrow keys pick the neighbour.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "dvp/forms.h"

class QLabel;
class QTimer;

namespace dvq {

class QtView;

inline constexpr int kTwipsPerPixel = 15;
inline int Pixels(int twips) { return twips / kTwipsPerPixel; }

class FormWindow : public QWidget {
  Q_OBJECT

 public:
  FormWindow(QtView& view, dvp::ui::Form& form, QWidget* owner);
  ~FormWindow() override;

  QtView& View() const { return view_; }
  // The form shown; null once it has been unloaded (the window then only waits to be deleted).
  dvp::ui::Form* Model() const { return form_; }
  void Detach();

  // Shows the model as it is now: captions, texts, values, pictures, states, focus, timers.
  void Sync();
  void SyncControl(const dvp::ui::Control& control);
  QWidget* WidgetOf(const dvp::ui::Control& control) const;

  // Runs a user's event into the form's handlers (see QtView::Deliver).
  void Deliver(const std::function<void()>& event);
  // The Tab key from `from`: the focus goes where the model's Tab order says (a picture array
  // counting as one stop where its first picture stands).
  void TabFrom(dvp::ui::Control* from, bool forward);
  // A button pressed from the keyboard: its Click, when it is enabled and visible.
  void Press(dvp::ui::Control* button);
  void PressDefault() { Press(ButtonNamed("hovOK")); }
  void PressCancel() { Press(ButtonNamed("hovCancel")); }
  // An arrow key on a picture of an array: the neighbour in that direction gets the focus and
  // a click, as the user's click on it would give.
  void MoveInArray(dvp::ui::Control* from, int dx, int dy);
  // A line under the controls (empty: none).
  void SetNote(const QString& text);

  QEventLoop* loop = nullptr;   // the nested loop of a modal form
  int delivering = 0;           // events of this window now running

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  struct Item {
    dvp::ui::Control* control;
    QWidget* widget;   // null for controls without one (menus, timers)
    QTimer* timer;     // for timers
  };
  void Build();
  dvp::ui::Control* ButtonNamed(const std::string& prefix) const;
  void SyncItem(Item& item);
  void Resize();

  QtView& view_;
  dvp::ui::Form* form_;
  std::vector<dvp::ui::Control*> built_;   // the controls the widgets were made for
  std::vector<Item> items_;
  bool syncing_ = false;
  QLabel* note_ = nullptr;
};

// The name of the array a picture belongs to ("Picture1" for "Picture1(7)"), for pictures the
// user clicks to pick; empty for every other control.
std::string PictureArray(const dvp::ui::Control& control);

}  // namespace dvq
