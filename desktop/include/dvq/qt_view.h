#pragma once
// The windowed view: the add-in's forms drawn as Qt widgets from their model, its message boxes
// and dialogs as Qt dialogs. User events reach the add-in through the same members the scripted
// view uses (UserClick, TypeKey through the KeyPress filter, SetFocus, the pointer events of a
// hover button), so the handlers see the same events under both views.
//
// Modality is the view's own: a modal form runs a nested event loop until it is unloaded, and
// while it is up the other windows of the view (and the main window) take no input. The range
// prompt is the exception: while it is up the main window's sheet stays usable for picking.
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvp/forms.h"
#include "dvp/ui.h"

class QWidget;

namespace dvq {

class FormWindow;

// Where the range prompt takes its address from: the sheet the user picks cells in.
class RangeSource {
 public:
  virtual ~RangeSource() = default;
  // The address of the current selection as the prompt shows it ("$B$2:$D$300", "B:D",
  // "Sheet2!B:D" when the selection is on another sheet than the one active when picking began).
  virtual std::string SelectionAddress() const = 0;
  // Whether a typed text names cells of the active workbook.
  virtual bool IsReference(const std::string& text) const = 0;
  // From BeginPick to EndPick, `changed` hears every new selection's address.
  virtual void BeginPick(std::function<void(const std::string&)> changed) = 0;
  virtual void EndPick() = 0;
};

class QtView : public QObject, public dvp::ui::View {
  Q_OBJECT

 public:
  QtView();
  ~QtView() override;

  // The window that forms and dialogs stand over (the spreadsheet window); null for none.
  void SetMainWindow(QWidget* window);
  QWidget* MainWindow() const { return main_; }
  void SetRangeSource(RangeSource* source) { rangeSource_ = source; }
  // While busy (the add-in runs a call), the main window takes no input except while the range
  // prompt is up.
  void SetBusy(bool busy);
  bool Busy() const { return busy_; }

  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  std::optional<std::string> InputRange(const std::string& prompt, const std::string& title) override;
  bool GetOpenFileName(dvp::ui::OpenFileName& ofn) override;
  bool GetSaveFileName(dvp::ui::OpenFileName& ofn) override;
  bool ChooseColor(dvp::ui::ChooseColorRecord& cc) override;
  void ShowModal(dvp::ui::Form& form) override;
  void ShowModeless(dvp::ui::Form& form) override;
  void Closed(dvp::ui::Form& form) override;
  void ShowPopup(dvp::ui::Form& form, dvp::ui::PopupMenu& menu) override;
  void Repaint(dvp::ui::Control& control) override;
  void DoEvents() override;
  dvp::ui::Point CursorPos() override;
  dvp::ui::Point ScreenToClient(const dvp::ui::Control& control, dvp::ui::Point screen) override;

  // The form the user works in now: the innermost modal one, else the one opened last; null
  // when none is open.
  dvp::ui::Form* ActiveForm() const;
  int ModalCount() const { return static_cast<int>(modal_.size()); }
  // The window that shows a form and the widget that shows a control; null when not shown.
  QWidget* WindowOf(const dvp::ui::Form& form) const;
  QWidget* WidgetOf(const dvp::ui::Control& control) const;

  // Runs a user's event into the add-in's handlers. An error that leaves a handler ends the
  // innermost modal form's loop and leaves its ShowModal, as under the scripted view; with no
  // modal form up it is shown in a message box. Afterwards every window shows its model again.
  void Deliver(FormWindow* window, const std::function<void()>& event);
  // Every open window shows its form's model as it is now.
  void SyncAll();

  // The window over which dialogs open now: the innermost modal form, else the main window.
  QWidget* DialogParent() const;

 signals:
  // The add-in's handlers ran (or DoEvents was called): the main window may show changes of the
  // workbook they made (a sheet added by the text import, a new selection).
  void modelTouched();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  FormWindow* Open(dvp::ui::Form& form);
  FormWindow* Find(const dvp::ui::Form& form) const;
  void Discard(FormWindow* window);
  bool Blocked(const QWidget* window) const;
  void ReportError(const std::exception_ptr& error);

  std::map<const dvp::ui::Form*, FormWindow*> windows_;
  std::vector<FormWindow*> modal_;   // innermost last
  QPointer<QWidget> main_;
  RangeSource* rangeSource_ = nullptr;
  bool busy_ = false;
  bool picking_ = false;
  std::exception_ptr pending_;
};

}  // namespace dvq
