// SPDX-License-Identifier: GPL-3.0-or-later
// Forms and their controls as plain objects: state, events and the listing a view prints.
#include "dvp/forms.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "dvp/ui.h"
#include "ui/live_forms.h"
#include "ui/shown_text.h"

namespace dvp::ui {

using detail::OneLine;

namespace {
// The set of Form objects alive right now, which a view checks before touching a form it once
// showed. It is allocated once and never freed, so forms destroyed late during program exit still
// find it.
std::unordered_set<const Form*>& LiveForms() {
  static auto* forms = new std::unordered_set<const Form*>();   // never destroyed, as the view
  return *forms;
}
}  // namespace

// True only between a Form's constructor and destructor, since those are the only places that
// insert and erase it.
bool detail::IsLiveForm(const Form* form) { return LiveForms().count(form) != 0; }

// ---------------------------------------------------------------------------------------------
// Control

Control::Control(Form& owner, std::string name, std::string kind)
    : owner_(owner), name_(std::move(name)), kind_(std::move(kind)) {
  // Registers with the owning form, which keeps its controls in construction order; that order is
  // both the listing order and the tab order.
  owner_.AddControl(this);
}

// Removal also clears the form's focus if this control held it, so the form never points at a
// destroyed control.
Control::~Control() { owner_.RemoveControl(this); }

// A click on a disabled or hidden control does nothing, as a user could not reach it.
void Control::UserClick() {
  if (!Enabled || !Visible) return;
  if (Click) Click();
}

// Returns a reference to one static empty string, so callers may keep the reference; a control
// without a picture shows none.
const std::string& Control::ShownPicture() const {
  static const std::string none;
  return none;
}

void Control::Move(int left, int top, int width, int height) {
  Left = left;
  Top = top;
  Width = width;
  Height = height;
}

void Control::Refresh() { CurrentView().Repaint(*this); }

void Control::SetFocus() { owner_.SetFocus(this); }

// Prints one line such as `  TextBox txtName text="ab" enabled focused`. alwaysCaption prints even
// an empty caption as "", and sayEnabled prints "enabled" as well; otherwise only "disabled" is
// mentioned.
void Control::WriteListing(std::ostream& out, const std::string& details, bool alwaysCaption,
                           bool sayEnabled) const {
  out << "  " << kind_ << ' ' << name_;
  if (alwaysCaption || !Caption.empty()) out << " \"" << OneLine(Caption) << '"';
  if (!details.empty()) out << ' ' << details;
  if (!ToolTipText.empty()) out << " tip=\"" << OneLine(ToolTipText) << '"';
  if (sayEnabled)
    out << (Enabled ? " enabled" : " disabled");
  else if (!Enabled)
    out << " disabled";
  if (!Visible) out << " hidden";
  if (owner_.ActiveControl() == this) out << " focused";
  out << '\n';
}

// Labels always show their caption, so a blank label still appears with "".
void Control::Describe(std::ostream& out) const { WriteListing(out, "", kind_ == "Label"); }

// ---------------------------------------------------------------------------------------------
// Controls

Label::Label(Form& owner, std::string name, std::string caption)
    : Control(owner, std::move(name), "Label") {
  Caption = std::move(caption);
}

TextBox::TextBox(Form& owner, std::string name, std::string text)
    : Control(owner, std::move(name), "TextBox"), text_(std::move(text)) {
  SelStart = static_cast<int>(text_.size());
}

void TextBox::SetText(std::string text) {
  // Setting the same text again fires no Change and leaves the selection alone; otherwise the
  // caret moves to the end and the selection is cleared.
  if (text == text_) return;
  text_ = std::move(text);
  SelStart = static_cast<int>(text_.size());
  SelLength = 0;
  if (Change) Change();
}

// Runs the KeyPress handler first. A key code of 0 after that is dropped and reports false. Enter
// and Tab report true without editing, which leaves any focus move to the caller.
bool TextBox::TypeKey(int keyAscii) {
  if (KeyPress) KeyPress(keyAscii);
  if (keyAscii == 0) return false;
  if (keyAscii == kKeyEnter || keyAscii == kKeyTab) return true;

  // The filter may have changed the text or the selection; work on what is there now.
  const int size = static_cast<int>(text_.size());
  // Clamping keeps the edit inside the text even if a handler left SelStart or SelLength out of
  // range; e.g. text "abc", SelStart 1, SelLength 1 and key 'x' give "axc" with the caret at 2.
  int start = std::clamp(SelStart, 0, size);
  int length = std::clamp(SelLength, 0, size - start);
  std::string text = text_;
  if (keyAscii == kKeyBackspace) {
    if (length > 0) {
      text.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(length));
    } else if (start > 0) {
      text.erase(static_cast<std::size_t>(start - 1), 1);
      --start;
    }
  } else {
    text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(length), 1,
                 static_cast<char>(keyAscii));
    ++start;
  }
  SelStart = start;
  SelLength = 0;
  // Change fires only when the text really differs, so a backspace at the start is silent.
  if (text != text_) {
    text_ = std::move(text);
    if (Change) Change();
  }
  return true;
}

void TextBox::Describe(std::ostream& out) const {
  WriteListing(out, "text=\"" + OneLine(text_) + "\"", false, true);
}

CheckBox::CheckBox(Form& owner, std::string name, std::string caption)
    : Control(owner, std::move(name), "CheckBox") {
  Caption = std::move(caption);
}

// Click fires only on a real change of value, whether code or the user set it.
void CheckBox::SetValue(int v) {
  if (v == value_) return;
  value_ = v;
  if (Click) Click();
}

void CheckBox::UserClick() {
  if (!Enabled || !Visible) return;
  // Any nonzero value toggles to 0, and 0 toggles to 1.
  SetValue(value_ ? 0 : 1);
}

void CheckBox::Describe(std::ostream& out) const {
  WriteListing(out, "value=" + std::to_string(value_));
}

MenuItem::MenuItem(Form& owner, std::string name, std::string caption)
    : Control(owner, std::move(name), "MenuItem") {
  Caption = std::move(caption);
}

void MenuItem::Describe(std::ostream& out) const { WriteListing(out, Checked ? "checked" : ""); }

PopupMenu::PopupMenu(Form& owner, std::string name)
    : Control(owner, std::move(name), "PopupMenu") {}

Picture::Picture(Form& owner, std::string name, std::string picture)
    : Control(owner, std::move(name), "Picture"), PictureName(std::move(picture)) {}

void Picture::Describe(std::ostream& out) const {
  WriteListing(out, PictureName.empty() ? "" : "picture=\"" + PictureName + "\"");
}

ProgressBar::ProgressBar(Form& owner, std::string name)
    : Control(owner, std::move(name), "ProgressBar") {}

// Every set asks the view to repaint; the view decides whether the shown percentage changed.
void ProgressBar::SetValue(double v) {
  value_ = v;
  CurrentView().Repaint(*this);
}

int ProgressBar::Percent() const {
  const double span = Max - Min;
  // A range of zero or less, or a value that is NaN or infinite, shows 0.
  if (!(span > 0) || !std::isfinite(value_)) return 0;
  // E.g. Min 0, Max 200 and value 50 give floor(25.0) = 25; values below Min or above Max clamp to
  // 0 and 100.
  const double p = std::floor((value_ - Min) * 100.0 / span);
  return static_cast<int>(std::clamp(p, 0.0, 100.0));
}

void ProgressBar::Describe(std::ostream& out) const {
  WriteListing(out, "value=" + std::to_string(Percent()));
}

Frame::Frame(Form& owner, std::string name, std::string caption)
    : Control(owner, std::move(name), "Frame") {
  Caption = std::move(caption);
}

Timer::Timer(Form& owner, std::string name, int intervalMs)
    : Control(owner, std::move(name), "Timer"), Interval(intervalMs) {}

void Timer::Describe(std::ostream& out) const {
  WriteListing(out, "interval=" + std::to_string(Interval));
}

// ---------------------------------------------------------------------------------------------
// Form

Form::Form(std::string name, std::string caption)
    : Caption(std::move(caption)), name_(std::move(name)) {
  // From here until its destructor runs, IsLiveForm reports this form.
  LiveForms().insert(this);
}

Form::~Form() {
  LiveForms().erase(this);
  // A form that goes away while shown must not stay on the view's stack of open windows.
  if (shown_) {
    shown_ = false;
    // Closed takes the form off the view's open lists and prints its close line.
    CurrentView().Closed(*this);
  }
}

void Form::RemoveControl(Control* c) {
  // Erases every occurrence of the pointer, not just the first.
  controls_.erase(std::remove(controls_.begin(), controls_.end(), c), controls_.end());
  if (active_ == c) active_ = nullptr;
}

Control* Form::Find(const std::string& name) const {
  for (Control* c : controls_)
    if (c->Name() == name) return c;
  return nullptr;
}

void Form::SetFocus(Control* c) {
  // The focus moves before LostFocus runs, so the old control's handler already sees the new
  // ActiveControl and can move it again.
  if (c == active_) return;
  Control* old = active_;
  active_ = c;
  if (old && old->LostFocus) {
    old->LostFocus();
    if (active_ != c) return;   // the handler moved the focus elsewhere
  }
  if (c && c->GotFocus) c->GotFocus();
}

// Cycles from the control after `from`, wrapping around, and returns the first focusable, enabled
// and visible one other than `from`. When `from` is not on the form, forward starts at the first
// control and backward at the last. E.g. with three controls, forward from the third tries the
// first, then the second.
Control* Form::NextInTabOrder(const Control* from, bool forward) const {
  const std::size_t n = controls_.size();
  if (n == 0) return nullptr;
  const auto at = std::find(controls_.begin(), controls_.end(), from);
  const std::size_t start = at == controls_.end() ? (forward ? n - 1 : 0)
                                                  : static_cast<std::size_t>(at - controls_.begin());
  for (std::size_t k = 1; k <= n; ++k) {
    // The index wraps modulo n, adding n before subtracting so the unsigned value never goes below
    // zero.
    Control* c = controls_[forward ? (start + k) % n : (start + n - k) % n];
    if (c != from && c->CanFocus() && c->Enabled && c->Visible) return c;
  }
  return nullptr;
}

void Form::ShowModal() { CurrentView().ShowModal(*this); }
void Form::ShowModeless() { CurrentView().ShowModeless(*this); }

void Form::Unload() {
  // Only a shown form reports Closed, so unloading twice prints one close.
  if (!shown_) return;
  shown_ = false;
  CurrentView().Closed(*this);
}

void Form::ShowPopup(PopupMenu& menu) { CurrentView().ShowPopup(*this, menu); }

void Form::Describe(std::ostream& out) const {
  out << "Form " << name_ << " \"" << OneLine(Caption) << "\"\n";
  // Timers are not on screen, so the listing leaves them out.
  for (const Control* c : controls_)
    if (c->Kind() != "Timer") c->Describe(out);
}

}  // namespace dvp::ui
