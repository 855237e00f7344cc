// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Forms and controls as plain objects, apart from any view. A form holds named controls with
// captions, values, tool tips and enabled/checked states, and the handlers its owner wires to
// their events. A view (the scripted one in dvp/ui.h, later a window toolkit) shows a form and
// feeds it the user's events through the same members a program would use.
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace dvp::ui {

class Form;

// Key codes delivered to key-press handlers.
inline constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13;
// Mouse buttons of mouse events.
inline constexpr int kLeftButton = 1, kRightButton = 2;

class Control {
 public:
  Control(Form& owner, std::string name, std::string kind);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& Name() const { return name_; }   // "txtScale", "Picture1(3)"
  const std::string& Kind() const { return kind_; }   // "Label", "TextBox", "CheckBox", ...
  Form& Owner() const { return owner_; }

  std::string Caption;
  std::string ToolTipText;
  bool Enabled = true;
  bool Visible = true;
  // Position and size in twips (15 twips a pixel), relative to the form.
  int Left = 0, Top = 0, Width = 1200, Height = 375;

  std::function<void()> Click;
  std::function<void()> GotFocus;
  std::function<void()> LostFocus;

  // A left click as a user makes it (a hover button overrides this with pointer-over, press and
  // release). Does nothing when the control is disabled or hidden.
  virtual void UserClick();
  // Pointer events as a windowed view delivers them: the button (kLeftButton, kRightButton, 0
  // while none is down), the shift state (1 Shift, 2 Ctrl, 4 Alt) and the position in twips
  // relative to the control. A control that follows the pointer itself (the hover button)
  // overrides them and says so; for the others the view turns a press and release into UserClick.
  virtual bool TracksPointer() const { return false; }
  virtual void PointerMove(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void PointerDown(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  virtual void PointerUp(int /*button*/, int /*shift*/, float /*x*/, float /*y*/) {}
  // The picture the control shows now, by name; empty when it shows none.
  virtual const std::string& ShownPicture() const;
  // Moves and sizes the control at once (twips).
  void Move(int left, int top, int width, int height);
  // Whether a click or Tab gives this control the focus (text and check boxes do; a control that
  // can hold the focus overrides this). Form::SetFocus works for every control regardless.
  virtual bool CanFocus() const { return false; }
  // Repaint at once: the view shows the control's current state (labels of a progress window).
  void Refresh();
  void SetFocus();
  // One line for a listing of the form, ended by '\n': two blanks, kind, name and what a user sees
  // of it, for example
  //   CheckBox chkConnect "Connect points" value=1 focused
  //   TextBox txtScale text="1.00" tip="Scale up or down all coordinates" enabled
  // Line breaks (CR LF, CR or LF) in texts are shown as the two characters \n. A caption is shown
  // in quotes when it is not empty (labels always), then the control's own state, the tool tip
  // as tip="...", then "disabled" (text boxes always say "enabled" or "disabled"), "hidden" and
  // "focused" (the form's active control) where they apply.
  virtual void Describe(std::ostream& out) const;

 protected:
  // Writes the listing line with `details` (the control's own state, may be empty) in its place.
  void WriteListing(std::ostream& out, const std::string& details, bool alwaysCaption = false,
                    bool sayEnabled = false) const;

 private:
  Form& owner_;
  std::string name_;
  std::string kind_;
};

class Label : public Control {
 public:
  Label(Form& owner, std::string name, std::string caption = "");
};

class TextBox : public Control {
 public:
  TextBox(Form& owner, std::string name, std::string text = "");
  const std::string& Text() const { return text_; }
  void SetText(std::string text);     // raises Change when the text differs
  int SelStart = 0;                   // caret, 0-based
  int SelLength = 0;
  void SelectAll() { SelStart = 0; SelLength = static_cast<int>(text_.size()); }

  // Key-press filter: receives the key code and may set it to 0 to discard the key.
  std::function<void(int& keyAscii)> KeyPress;
  std::function<void()> Change;

  // One key typed by the user: the filter first; then Backspace deletes the selection or the
  // character before the caret, Enter and Tab insert nothing, any other key replaces the
  // selection and moves the caret behind it (raising Change when the text changed). Returns
  // false when the filter discarded the key. SetText puts the caret at the end of the new text.
  bool TypeKey(int keyAscii);
  bool CanFocus() const override { return true; }
  void Describe(std::ostream& out) const override;

 private:
  std::string text_;
};

class CheckBox : public Control {
 public:
  CheckBox(Form& owner, std::string name, std::string caption);
  int Value() const { return value_; }   // 0 unticked, 1 ticked
  void SetValue(int v);                  // raises Click when the value changes
  void UserClick() override;             // toggles, raising Click
  bool CanFocus() const override { return true; }
  void Describe(std::ostream& out) const override;

 private:
  int value_ = 0;
};

class MenuItem : public Control {
 public:
  MenuItem(Form& owner, std::string name, std::string caption);
  bool Checked = false;
  void Describe(std::ostream& out) const override;
};

// A pop-up menu that is not shown in a menu bar; its items are controls of the form.
class PopupMenu : public Control {
 public:
  PopupMenu(Form& owner, std::string name);
  std::vector<MenuItem*> Items;
};

// A picture box or image: shows one picture (by name); Click when the user clicks it.
class Picture : public Control {
 public:
  Picture(Form& owner, std::string name, std::string picture = "");
  std::string PictureName;
  const std::string& ShownPicture() const override { return PictureName; }
  void Describe(std::ostream& out) const override;
};

// A progress bar; listings and the view show its position as a whole percentage of Min..Max.
class ProgressBar : public Control {
 public:
  ProgressBar(Form& owner, std::string name);
  double Min = 0, Max = 100;
  double Value() const { return value_; }
  void SetValue(double v);   // the view is told, so that it can show the bar's progress
  int Percent() const;       // (Value - Min) / (Max - Min) as 0..100, truncated
  void Describe(std::ostream& out) const override;

 private:
  double value_ = 0;
};

class Frame : public Control {
 public:
  Frame(Form& owner, std::string name, std::string caption = "");
};

// A timer: the view calls Tick while it is enabled, about every Interval milliseconds.
class Timer : public Control {
 public:
  Timer(Form& owner, std::string name, int intervalMs);
  int Interval;
  std::function<void()> Tick;
  void Describe(std::ostream& out) const override;
};

// A form: its controls in creation order, the focus, and its life as a window.
class Form {
 public:
  Form(std::string name, std::string caption);
  virtual ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& Name() const { return name_; }
  std::string Caption;
  std::string FontName = "MS Sans Serif";

  const std::vector<Control*>& Controls() const { return controls_; }
  Control* Find(const std::string& name) const;   // null when there is none
  Control* ActiveControl() const { return active_; }
  void SetFocus(Control* c);    // LostFocus of the old, GotFocus of the new control
  // Where Tab (or Shift+Tab, `forward` false) takes the focus from `from`: the next control in
  // creation order, wrapping, that can take it (CanFocus, enabled, visible); null when none can.
  Control* NextInTabOrder(const Control* from, bool forward = true) const;

  // Shown by the current view (dvp::ui::View). ShowModal returns when the form is unloaded.
  void ShowModal();
  void ShowModeless();
  void Unload();                // closes the window; a modal ShowModal then returns
  bool IsShown() const { return shown_; }
  // Pops up a menu at the mouse pointer; returns after the user picked an item or dismissed it.
  void ShowPopup(PopupMenu& menu);

  // Called by the view.
  void MarkShown(bool shown) { shown_ = shown; }
  // A first line `Form NAME "Caption"`, then one line per control (Control::Describe) in creation
  // order; timers are left out, hidden controls are listed and marked "hidden".
  void Describe(std::ostream& out) const;

 private:
  friend class Control;
  void AddControl(Control* c) { controls_.push_back(c); }
  void RemoveControl(Control* c);
  std::string name_;
  std::vector<Control*> controls_;
  Control* active_ = nullptr;
  bool shown_ = false;
};

}  // namespace dvp::ui
