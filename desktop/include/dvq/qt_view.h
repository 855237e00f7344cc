// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The windowed view: the add-in's forms drawn as Qt widgets from their model, its message boxes
// and dialogs as Qt dialogs. User events reach the add-in through the same members the scripted
// view uses (UserClick, TypeKey through the KeyPress filter, SetFocus, the pointer events of a
// hover button), so the handlers see the same events under both views.
//
// Modality is the view's own: a modal form runs a nested event loop until it is unloaded, and
// while it is up the other windows of the view (and the main window) take no input. The range
// prompt is the exception: while it is up the main window's sheet stays usable for picking.
//
// Stacking: every window of the view stands over the window it works for. Forms are owned by the
// main window (the spreadsheet window), or, where the spreadsheet is another program's window
// (Calc), are transient for that window (SetOwnerWindow), so the window manager keeps them above
// it however the user clicks in the sheet; dialogs and the range prompt are owned by the form
// they were opened from. The first form opens beside the sheet's data (SetPlacement), the range
// prompt beside the form, never over it.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWindow>

#include <exception>
#include <functional>
#include <cstdint>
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
  // Another program's window that the view's windows stand over (Calc's frame window, by its
  // system handle; 0: none) and where it lies on the screen (empty when not known). Windows with
  // no window of ours to own them are transient for it.
  void SetOwnerWindow(std::uintptr_t handle, QRect frame = {});
  // The window manager's handle of the owner window; null when there is none.
  QWindow* OwnerWindow() const { return owner_.get(); }
  // The part of the screen where the first form opens, beside the sheet's data (an empty
  // rectangle: over the main window's right side).
  void SetPlacement(std::function<QRect()> freeArea) { freeArea_ = std::move(freeArea); }
  // The folder that file dialogs start in when the add-in names none (the workbook's folder).
  void SetDefaultFolder(std::function<std::string()> folder) { defaultFolder_ = std::move(folder); }
  std::string DefaultFolder() const;
  // A colour shown on a button (the layer colour on the colour button), given as the dialogs
  // give colours (red in the low byte); `initial` is asked when a window with the control opens,
  // and a colour confirmed in the colour dialog replaces it.
  void ShowColorOn(const std::string& control, std::function<std::optional<std::int32_t>()> initial);
  std::optional<QColor> ColorShownOn(const dvp::ui::Control& control) const;
  // A line for the user under the add-in's main window, as long as it is open (what the text
  // import skipped); an empty text takes it away.
  void ShowNote(const QString& text);
  // Brings the window the user works in now to the front (the prompt, else the innermost form);
  // false when no window of the view is open.
  bool BringToFront();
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
  void Place(FormWindow* window, QWidget* over);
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
  std::unique_ptr<QWindow> owner_;
  QRect ownerFrame_;
  std::function<QRect()> freeArea_;
  std::function<std::string()> defaultFolder_;
  std::string colorControl_;
  std::function<std::optional<std::int32_t>()> initialColor_;
  std::optional<std::int32_t> color_;
  QPointer<QWidget> prompt_;
};

}  // namespace dvq
