// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spreadsheet application over a running LibreOffice Calc: the same dvp::xl interfaces as
// the file-backed application, on the documents open in that Calc, reached over a named pipe
// (Calc started with --accept="pipe,name=NAME;urp;").
//
// - The active workbook is the spreadsheet document that Calc shows in front (its current
//   component); when that is no spreadsheet (a hidden document never is), the spreadsheet
//   document most recently loaded through LoadDocument or seen in front, else any open one.
//   A run keeps to the document it started on (KeepTo): then that one, whatever is in front.
// - Cells are read in whole blocks (one call for up to 64K cells), never one by one over the
//   pipe; what was read is kept until the user may have changed the document again, that is
//   until the next call of ActiveWorkbook, ActiveSheet or InputBoxRange.
// - Writing refuses a read-only document and a protected sheet or document structure with a
//   PlatformError that says so, rather than letting Calc drop the change silently.
// - Every call over the pipe has a time-out: a Calc that stops answering gives a PlatformError
//   after it (the connection is then closed, and every later call fails at once), and a Calc
//   that was closed gives one at once.
// - The application's own folder (Path), its add-ins list and its command-bar menu are kept as
//   the file-backed application keeps them, in that folder.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dvp/spreadsheet.h"

namespace dvcalc {

// The pipe the menu entry in Calc and "dorvane-rori run --calc" use when none is named.
inline constexpr const char* kDefaultPipe = "dorvane-rori";

// The time-out of one call over the pipe: $DORVANE_CALC_TIMEOUT seconds when set, else 30 s.
std::chrono::milliseconds DefaultCallTimeout();

class CalcApplication final : public dvp::xl::Application {
 public:
  // Connects to the Calc that listens on `pipe`; `folder` is the application's own folder.
  // PlatformError when no Calc listens there or it does not answer within `timeout`.
  static std::shared_ptr<CalcApplication> Connect(const std::string& pipe, const std::string& folder,
                                                  std::chrono::milliseconds timeout = DefaultCallTimeout());
  ~CalcApplication() override;

  const std::string& Pipe() const;
  // False once Calc was closed or stopped answering, or after Disconnect.
  bool Connected() const;
  // Ends the connection as a program does before it exits: waiting writes go to Calc, its views
  // repaint again, and every object of Calc held here (also by workbooks, sheets and ranges that
  // outlive this call; they fail from now on) is let go. The documents stay open in Calc.
  void Disconnect();

  // Loads a document into Calc (hidden: no window, as a headless Calc needs; read-only: as the
  // user opens a file they may not change) or makes a new empty spreadsheet when `path` is
  // empty; it becomes the active workbook.
  std::shared_ptr<dvp::xl::Workbook> LoadDocument(const std::string& path, bool hidden = true, bool readOnly = false);
  // Closes a document in Calc without saving it.
  void CloseDocument(const std::shared_ptr<dvp::xl::Workbook>& book);

  // Keeps the application to `book` (a workbook of this Calc): it is the active workbook from now
  // on, whatever document Calc shows in front, and the selection the range prompt follows is its
  // own; once it is closed there is none. Null follows Calc's front document again.
  void KeepTo(const std::shared_ptr<dvp::xl::Workbook>& book);

  // The window Calc shows a document in (its frame's container window): the window system's
  // handle of it (an X11 window; 0 when it has none, as under a headless Calc) and where it lies
  // on the screen (all 0 when unknown).
  struct DocumentWindow {
    std::uintptr_t handle = 0;
    int x = 0, y = 0, width = 0, height = 0;
  };
  DocumentWindow WindowOf(const std::shared_ptr<dvp::xl::Workbook>& book);

  // The user's current selection in the active workbook, in the address our spreadsheet writes
  // ("$B$2:$D$300", "$B:$D" for whole columns; the first range of a multiple selection), or
  // nullopt when no cells are selected. A window that shows the range prompt polls this to
  // follow the selection live while the prompt is up.
  std::optional<std::string> SelectionAddress();

  // Extensions of this Calc's user, through the office's own extension manager (what unopkg
  // uses; unopkg itself refuses to install for a user when run as root). Adding replaces an
  // older copy and fails with the office's reason; removing gives false when it was not there.
  void AddUserExtension(const std::string& packagePath);
  bool RemoveUserExtension(const std::string& identifier);

  // Setting up the add-ins list and the menu (what an installer does), as the file-backed
  // application does.
  void AddAddIn(const std::string& name, bool installed);
  void AddMenuControl(int commandBar, const std::string& caption);

  // Application.
  std::shared_ptr<dvp::xl::Worksheet> ActiveSheet() const override;
  std::shared_ptr<dvp::xl::Workbook> ActiveWorkbook() const override;
  // The view's range prompt. The answer is an address as the file-backed application takes it
  // (optionally with a sheet of the active workbook), or the word "selection": the user's
  // selection in Calc when the prompt was accepted. nullopt on cancel or for anything else.
  std::optional<dvp::xl::Range> InputBoxRange(const std::string& prompt, const std::string& title) override;
  bool DisplayAlerts() const override;
  void SetDisplayAlerts(bool on) override;
  // Off: the active document's views stop repainting (its controllers are locked) until on.
  bool ScreenUpdating() const override;
  void SetScreenUpdating(bool on) override;
  // Manual / automatic: the active document's automatic recalculation.
  int Calculation() const override;
  void SetCalculation(int mode) override;
  bool IsNumber(const dvp::Value& v) const override;
  std::string Path() const override;
  int AddInsCount() const override;
  std::string AddInName(int index) const override;
  bool AddInInstalled(int index) const override;
  void SetAddInInstalled(int index, bool installed) override;
  void DeleteMenuControl(int commandBar, const std::string& caption) override;

  struct Impl;

 private:
  explicit CalcApplication(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dvcalc
