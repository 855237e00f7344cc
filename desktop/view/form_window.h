#pragma once
// One form as a top-level window: a widget per control at the control's position and size
// (twips / 15 logical pixels; Qt scales logical pixels with the screen's device pixel ratio),
// a QTimer per enabled timer, and the model's Tab order.
#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "dvp/forms.h"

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
  // The Tab key from `from`: the focus goes where the model's Tab order says.
  void TabFrom(dvp::ui::Control* from, bool forward);

  QEventLoop* loop = nullptr;   // the nested loop of a modal form
  int delivering = 0;           // events of this window now running

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  struct Item {
    dvp::ui::Control* control;
    QWidget* widget;   // null for controls without one (menus, timers)
    QTimer* timer;     // for timers
  };
  void Build();
  void SyncItem(Item& item);
  void Resize();

  QtView& view_;
  dvp::ui::Form* form_;
  std::vector<dvp::ui::Control*> built_;   // the controls the widgets were made for
  std::vector<Item> items_;
  bool syncing_ = false;
};

}  // namespace dvq
