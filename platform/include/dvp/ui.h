#pragma once
// User-interface services: message boxes, the range prompt, the open-file and colour dialogs,
// showing forms, processing pending messages, the cursor. All go through the current View,
// which tests and batch runs replace with a scripted one.
#include <cstdint>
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
inline constexpr int vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7;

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
  virtual bool ChooseColor(ChooseColorRecord& cc) = 0;
  virtual void ShowModal(Form& form) = 0;     // returns when the form is unloaded
  virtual void ShowModeless(Form& form) = 0;
  virtual void Closed(Form& form) = 0;        // the form was unloaded
  virtual void ShowPopup(Form& form, PopupMenu& menu) = 0;
  virtual void Repaint(Control& control) = 0;
  virtual void DoEvents() = 0;
  virtual Point CursorPos() = 0;              // screen pixels
  virtual Point ScreenToClient(const Control& control, Point screen) = 0;  // client pixels
};

View& CurrentView();
std::shared_ptr<View> SetView(std::shared_ptr<View> view);   // returns the previous view

// Convenience calls through the current view, under the system's names.
int MsgBox(const std::string& prompt, int buttons, const std::string& title);
bool GetOpenFileNameA(OpenFileName& ofn);
bool ChooseColorA(ChooseColorRecord& cc);
void DoEvents();
bool GetCursorPos(Point* p);
bool ScreenToClient(const Control& c, Point* p);

// The scripted view: follows a script of user answers and actions, and prints every message box
// (title, icon, text), the step texts of repainted labels and progress values, and on request
// the controls of the active form. Without a script, message boxes are answered OK and modal
// forms close at once. The script language (one action a line, '#' comments):
//   answer range ADDRESS | answer range cancel
//   answer file PATH | answer file cancel
//   answer color RRGGBB | answer color cancel
//   answer message OK|Yes|No|Cancel
//   click CONTROL            type CONTROL TEXT          key CONTROL Enter|Tab|Backspace
//   select CONTROL [START LENGTH]   (selects all of a text box's text by default)
//   menu ITEM                show                       close   (closes the active form's window)
class ScriptedView : public View {
 public:
  ScriptedView(std::ostream& out, std::vector<std::string> scriptLines);
  static std::shared_ptr<ScriptedView> FromFile(std::ostream& out, const std::string& path);
  ~ScriptedView() override;
  // Lines of the script not yet used.
  std::size_t Remaining() const;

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
