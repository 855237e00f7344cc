// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// User-interface services: message boxes, the range prompt, the open-file and colour dialogs,
// showing forms, processing pending messages, the cursor. All go through the current View,
// which tests and batch runs replace with a scripted one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dvp::ui {

class Form;
class Control;
class PopupMenu;

// Message box buttons, icons and answers.
inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4;
inline constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
inline constexpr int vbDefaultButton2 = 256, vbDefaultButton3 = 512;
inline constexpr int vbAbortRetryIgnore = 2, vbRetryCancel = 5;
inline constexpr int vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6,
                     vbNo = 7;

// The open-file dialog's record (text fields as the caller gives them; the filter is pairs of
// description and pattern separated by NUL and ended by an extra NUL).
struct OpenFileName {
  std::uint32_t lStructSize = 76;
  std::intptr_t hwndOwner = 0;
  std::string lpstrFilter;
  std::string lpstrFile;          // buffer: the chosen path followed by NULs
  std::uint32_t nMaxFile = 0;
  std::string lpstrInitialDir;
  std::string lpstrTitle;
  std::uint32_t Flags = 0;
};
inline constexpr std::uint32_t OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
                               OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
                               OFN_LONGNAMES = 0x200000;

struct ChooseColorRecord {
  std::intptr_t hwndOwner = 0;
  std::int32_t rgbResult = 0;     // in: the initial colour; out: the chosen one
  std::uint32_t Flags = 0;        // CC_RGBINIT 1, CC_PREVENTFULLOPEN 4
};
inline constexpr std::uint32_t CC_RGBINIT = 1, CC_PREVENTFULLOPEN = 4;

struct Point { std::int32_t x = 0, y = 0; };

// What shows the forms and dialogs to the user.
class View {
 public:
  virtual ~View() = default;
  virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
  // The range prompt: the address the user typed or picked, nullopt on cancel.
  virtual std::optional<std::string> InputRange(const std::string& prompt,
                                                const std::string& title) = 0;
  virtual bool GetOpenFileName(OpenFileName& ofn) = 0;
  // The save-file dialog, with the same record: the path chosen need not exist yet. A view
  // without a dialog of its own answers it as the open-file dialog.
  virtual bool GetSaveFileName(OpenFileName& ofn) { return GetOpenFileName(ofn); }
  virtual bool ChooseColor(ChooseColorRecord& cc) = 0;
  virtual void ShowModal(Form& form) = 0;     // returns when the form is unloaded
  virtual void ShowModeless(Form& form) = 0;
  virtual void Closed(Form& form) = 0;        // the form was unloaded
  virtual void ShowPopup(Form& form, PopupMenu& menu) = 0;
  virtual void Repaint(Control& control) = 0;
  virtual void DoEvents() = 0;
  // The mouse pointer in screen pixels; a form's client area starts at screen (100, 100), a
  // control's at the form's origin plus its Left/Top in pixels (twips / 15).
  virtual Point CursorPos() = 0;
  virtual Point ScreenToClient(const Control& control, Point screen) = 0;  // client pixels
};

// The view in use; by default a ScriptedView on standard output with an empty script.
// A view that passes every call to another view; views that watch what the user is shown
// derive from it and override only what they look at.
class ForwardingView : public View {
 public:
  explicit ForwardingView(std::shared_ptr<View> inner) : inner_(std::move(inner)) {}
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    return inner_->MsgBox(prompt, buttons, title);
  }
  std::optional<std::string> InputRange(const std::string& prompt, const std::string& title) override {
    return inner_->InputRange(prompt, title);
  }
  bool GetOpenFileName(OpenFileName& ofn) override { return inner_->GetOpenFileName(ofn); }
  bool GetSaveFileName(OpenFileName& ofn) override { return inner_->GetSaveFileName(ofn); }
  bool ChooseColor(ChooseColorRecord& cc) override { return inner_->ChooseColor(cc); }
  void ShowModal(Form& form) override { inner_->ShowModal(form); }
  void ShowModeless(Form& form) override { inner_->ShowModeless(form); }
  void Closed(Form& form) override { inner_->Closed(form); }
  void ShowPopup(Form& form, PopupMenu& menu) override { inner_->ShowPopup(form, menu); }
  void Repaint(Control& control) override { inner_->Repaint(control); }
  void DoEvents() override { inner_->DoEvents(); }
  Point CursorPos() override { return inner_->CursorPos(); }
  Point ScreenToClient(const Control& control, Point screen) override {
    return inner_->ScreenToClient(control, screen);
  }

 private:
  std::shared_ptr<View> inner_;
};

View& CurrentView();
// Returns the previous view; a null view puts a fresh default view in place.
std::shared_ptr<View> SetView(std::shared_ptr<View> view);

// Convenience calls through the current view, under the system's names.
int MsgBox(const std::string& prompt, int buttons, const std::string& title);
bool GetOpenFileNameA(OpenFileName& ofn);
bool GetSaveFileNameA(OpenFileName& ofn);
bool ChooseColorA(ChooseColorRecord& cc);
void DoEvents();
bool GetCursorPos(Point* p);
bool ScreenToClient(const Control& c, Point* p);

// The scripted view: follows a script of user answers and actions, and prints what a user would
// see, one line each. Without a script, message boxes get their default button and modal forms
// close at once. The script language (one action a line; blank lines and lines starting with '#'
// are ignored; action words are case-insensitive, control names are matched exactly):
//   answer range ADDRESS | answer range cancel        answer to a range prompt
//   answer range selection   accepts the prompt with the cells the user has selected in the
//                            spreadsheet when the prompt is answered (SetSelectionSource; an
//                            error when none are selected or the view has no spreadsheet)
//   answer file PATH | answer file cancel             answer to an open-file dialog
//   answer color RRGGBB | answer color cancel         answer to a colour dialog (hex, as 00FF80)
//   answer message OK|Cancel|Yes|No|Abort|Retry|Ignore   answer to a message box
//   click CONTROL            a left click; the focus first goes to a control that takes it
//                            (Control::CanFocus); menu items, menus and timers are no targets
//   type CONTROL TEXT        the characters of TEXT (everything after one blank) typed one by one
//   key CONTROL Enter|Tab|Backspace   one special key; an unfiltered Tab moves the focus on
//   select CONTROL [START LENGTH]     selects text of a text box (all of it by default)
//   menu ITEM                picks an item of the pop-up menu that is up (must follow the action
//                            that pops it up; any other action dismisses the menu)
//   show                     lists the active form (Form::Describe)
//   close                    closes the active form's window as the user would
// Answers wait in one queue per kind and go to the next prompt of that kind; a prompt with none
// queued also takes the answer lines that follow the current action, so an answer may be written
// before or right after the action that raises its prompt. With no answer: a message box gets its
// default button (OK, or the button chosen by vbDefaultButton2/3), the other prompts cancel.
// Actions go to the innermost modal form; when the script ends while it is open, it is closed
// as a user would close it. A text box that gets the focus from a click, type, key or select
// action has its caret at the end of its text unless it already had the focus.
//
// Output (texts with line breaks show them as \n):
//   [message] TITLE | information|exclamation|question|critical|none | TEXT -> ANSWER
//   [prompt] TITLE: ADDRESS|cancel                  the range prompt
//   [file] TITLE: PATH|cancel                       the open-file dialog (or a refusal, below)
//   [color] RRGGBB: RRGGBB|cancel                   initial and chosen colour
//   [show] CAPTION                                  a form was shown (modal or modeless)
//   [close] FORM                                    a form this view showed was closed (by
//                                                   the script, its own buttons or the program)
//   [menu] MENU -> ITEM | [menu] MENU dismissed     a pop-up menu
//   [FORM] LABEL: CAPTION                           a repainted label (or text box)
//   [FORM] BAR: PERCENT                             a progress bar whose whole percentage changed
//   [script] line N: PROBLEM                        a line the view could not follow (counted)
// A range answer is refused (an error, and the prompt reports cancel) when it is no reference of
// one block of cells ("B:D", "$B$2:$D$300", "Sheet2!B:D") or names a sheet the workbook does not
// have (SetSheetLookup).
// A file answer is refused (an error, and the dialog reports cancel) when the path does not fit
// the caller's buffer (at most nMaxFile - 1 characters) or, with OFN_FILEMUSTEXIST or
// OFN_PATHMUSTEXIST, when the file or its folder does not exist.
class ScriptedView : public View {
 public:
  ScriptedView(std::ostream& out, std::vector<std::string> scriptLines);
  // Throws dvp::PlatformError when the file cannot be read.
  static std::shared_ptr<ScriptedView> FromFile(std::ostream& out, const std::string& path);
  ~ScriptedView() override;
  // Lines of the script not yet used (blank and comment lines not counted).
  std::size_t Remaining() const;
  // Script lines that could not be followed so far (each printed as a [script] line).
  int Errors() const;
  // Answers queued but not yet taken by a prompt.
  std::size_t PendingAnswers() const;
  // The queued answers no prompt took, in script order: "line N: answer color 00FF80".
  std::vector<std::string> UnusedAnswers() const;
  // Windows shown so far (modal or modeless).
  std::size_t WindowsShown() const;
  // Tells whether the workbook behind the range prompt has a sheet of the given name, so that a
  // range answer naming another sheet ("Nope!B:D") is refused. By default every name is taken.
  void SetSheetLookup(std::function<bool(const std::string& sheetName)> hasSheet);
  // The address of the cells selected in the spreadsheet now (nullopt when none are), which an
  // `answer range selection` line accepts at the prompt; the prompt line shows that address.
  void SetSelectionSource(std::function<std::optional<std::string>()> selection);
  // Maps a path as the user wrote it in an `answer file` line to the file system, for the
  // existence checks of the open-file dialog (the host maps Windows paths; default: as given).
  void SetPathResolver(std::function<std::filesystem::path(const std::string&)> resolver);

  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override;
  std::optional<std::string> InputRange(const std::string& prompt, const std::string& title) override;
  bool GetOpenFileName(OpenFileName& ofn) override;
  bool ChooseColor(ChooseColorRecord& cc) override;
  void ShowModal(Form& form) override;
  void ShowModeless(Form& form) override;
  void Closed(Form& form) override;
  void ShowPopup(Form& form, PopupMenu& menu) override;
  void Repaint(Control& control) override;
  void DoEvents() override;
  Point CursorPos() override;
  Point ScreenToClient(const Control& control, Point screen) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dvp::ui
