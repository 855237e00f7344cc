// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spreadsheet application of this platform: workbooks are real files (.xlsx, .csv), the
// range prompt goes through the current view (dvp::ui::CurrentView), and the add-ins list and
// command-bar controls are kept in two text files in the application's own folder, so that
// installing and uninstalling persist from one run to the next:
//   addins.txt  one add-in a line: "installed" or "available", a tab, the add-in's name
//   menus.txt   one command-bar control a line: the command bar's number, a tab, the caption
//
// Every member first calls dvp::faults::Check with its name, so tests can make any call fail:
//   Application.ActiveSheet  Application.ActiveWorkbook  Application.InputBox
//   Application.DisplayAlerts  Application.ScreenUpdating  Application.Calculation
//   Application.Path  WorksheetFunction.IsNumber  AddIns.Count  AddIn.Name  AddIn.Installed
//   AddIns.Add  CommandBarControl.Delete  CommandBar.Controls  CommandBarControls.Add
//   Workbooks.Open  Workbooks.Add  Workbooks.Count  Workbooks.Item  Workbook.Activate
//   Workbook.Close
//   Workbook.Name  Workbook.FullName  Workbook.SheetsCount  Workbook.SheetsItem
//   Workbook.ActiveSheet  Workbook.SheetsAdd  Workbook.Saved  Workbook.Save  Workbook.SaveAs
//   Worksheet.Name  Worksheet.Parent  Worksheet.Activate  Worksheet.Cells  Worksheet.Range
//   Worksheet.Selection  Worksheet.UsedRange
//   Range.Row  Range.Column  Range.RowsCount  Range.ColumnsCount  Range.Columns  Range.Cells
//   Range.EntireColumn  Range.Value (reading, writing and the empty test)  Range.Address
//   Range.Activate
// (Worksheet::CellValue/SetCellValue/Select are the model's own access behind Range and check
// nothing.)
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvp/spreadsheet.h"

namespace dvp::xl {

class WorkbookApplication final : public Application {
 public:
  // `folder` is the application's own folder (Path); it holds addins.txt and menus.txt.
  explicit WorkbookApplication(std::string folder);
  ~WorkbookApplication() override;

  // Workbooks.Open: an .xlsx or .csv file; it becomes the active workbook (a workbook already
  // open from the same file is activated instead). PlatformError when the file is missing, has
  // another type or cannot be read.
  std::shared_ptr<Workbook> OpenWorkbook(const std::string& path);
  // Workbooks.Add: a new workbook "BookN" with one empty sheet "Sheet1", without a file (save it
  // with SaveAs); it becomes the active workbook.
  std::shared_ptr<Workbook> NewWorkbook();
  int WorkbooksCount() const;
  std::shared_ptr<Workbook> WorkbookAt(int index) const;          // 1-based
  void ActivateWorkbook(const std::shared_ptr<Workbook>& book);
  // Closes the workbook without saving; the most recently opened other workbook becomes active.
  void CloseWorkbook(const std::shared_ptr<Workbook>& book);

  // Setting up the add-ins list and the menus (what an installer does).
  void AddAddIn(const std::string& name, bool installed);         // adds, or updates the flag
  void AddMenuControl(int commandBar, const std::string& caption); // once per caption
  std::vector<std::string> MenuControls(int commandBar) const;    // captions in order

  // Application.
  std::shared_ptr<Worksheet> ActiveSheet() const override;
  std::shared_ptr<Workbook> ActiveWorkbook() const override;
  // The answer of the view's range prompt: an A1 address, optionally with a sheet name of the
  // active workbook ("Sheet2!B:D", "'My data'!$B$2:$D$9") and a leading "=". nullopt on cancel,
  // for text that is no address, or a sheet that the active workbook does not have.
  std::optional<Range> InputBoxRange(const std::string& prompt, const std::string& title) override;
  bool DisplayAlerts() const override;
  void SetDisplayAlerts(bool on) override;
  bool ScreenUpdating() const override;
  void SetScreenUpdating(bool on) override;
  int Calculation() const override;
  void SetCalculation(int mode) override;   // kCalculationManual, kCalculationAutomatic or 2 (semi)
  bool IsNumber(const Value& v) const override;
  std::string Path() const override;
  int AddInsCount() const override;
  std::string AddInName(int index) const override;
  bool AddInInstalled(int index) const override;
  void SetAddInInstalled(int index, bool installed) override;
  // Fails with PlatformError ("Invalid procedure call or argument", 5) when the command bar has
  // no control of that caption (compared without regard to case and to "&" accelerators).
  void DeleteMenuControl(int commandBar, const std::string& caption) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Calls f for every cell of the sheet that holds a value, row by row, without visiting the empty
// cells between them (a sheet with one far-off cell costs one call).
void ForEachUsedCell(const Worksheet& sheet, const std::function<void(int row, int col, const Value& v)>& f);

// After Save or SaveAs: empty when the workbook's file was written in place; otherwise what
// happened instead (a workbook whose file could not be updated in place without risk to what it
// held is saved as a new file beside it, and FullName then names that file).
std::string SaveNote(const Workbook& book);

}  // namespace dvp::xl
