// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spreadsheet application as the add-in sees it: application, workbooks, worksheets and
// ranges. Every member may fail with dvp::PlatformError. Rows and columns are sheet numbers
// counted from 1 (at most kMaxRows rows and kMaxColumns columns).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvp/value.h"

namespace dvp::xl {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kCalculationManual = -4135;
inline constexpr int kCalculationAutomatic = -4105;

class Worksheet;
class Workbook;

// Column letters of a sheet column (1 -> "A", 28 -> "AB"); 0 when the letters are no column.
std::string ColumnLetters(int column);
int ColumnNumber(const std::string& letters);

// A rectangular block of one worksheet. A cheap value; it costs nothing until cells are read,
// so a whole-column range (B:D) is as cheap as a cell. The corners may be given in any order;
// a block that does not lie within the sheet's limits fails with PlatformError.
class Range {
 public:
  Range(std::shared_ptr<Worksheet> sheet, int row1, int col1, int row2, int col2);

  const std::shared_ptr<Worksheet>& Sheet() const { return sheet_; }
  int Row() const;                       // sheet number of the first row
  int Column() const;                    // sheet number of the first column
  int RowsCount() const;                 // Rows.Count
  int ColumnsCount() const;              // Columns.Count
  // Plain accessors of the platform's own (no automation member behind them).
  int FirstRow() const { return row1_; }
  int FirstColumn() const { return col1_; }
  int LastRow() const { return row2_; }
  int LastColumn() const { return col2_; }
  bool IsWholeColumns() const { return row1_ == 1 && row2_ == kMaxRows; }

  Range Columns(int i) const;            // column i of the range (1-based)
  Range Cells(int i, int j) const;       // cell (i, j) relative to the top left (1-based; may lie outside)
  Range EntireColumn() const;

  Value GetValue() const;                // value of the top-left cell
  void SetValue(const Value& v) const;   // the same value into every cell of the range
  // One value per column (for a one-row range such as A1:E1); every row of a taller range gets
  // the same list, and columns past the list's end get "#N/A".
  void SetValues(const std::vector<Value>& row) const;
  bool IsEmpty() const;                  // the top-left cell is blank

  // "$A$2:$E$101", "C7" with both relative, "E:E" for a whole column ("$E:$E" when absolute).
  std::string Address(bool rowAbsolute = true, bool columnAbsolute = true) const;
  void Activate() const;                 // the range becomes the selection of its (then active) sheet

 private:
  std::shared_ptr<Worksheet> sheet_;
  int row1_, col1_, row2_, col2_;
};

class Worksheet : public std::enable_shared_from_this<Worksheet> {
 public:
  virtual ~Worksheet() = default;
  virtual std::string Name() const = 0;
  virtual std::shared_ptr<Workbook> Parent() const = 0;
  virtual Value CellValue(int row, int col) const = 0;
  virtual void SetCellValue(int row, int col, const Value& v) = 0;
  virtual void Select(const Range& r) = 0;          // activate this sheet and select r
  virtual std::optional<Range> Selection() const = 0;
  // Last row and column that hold a value (0 when the sheet is empty).
  virtual int LastUsedRow() const = 0;
  virtual int LastUsedColumn() const = 0;
  // What the sheet knows of a blank cell beyond its value, for messages, as the rest of a
  // sentence that starts with the cell's address: "holds a formula whose result the file does
  // not hold (...)", "is part of the merged cells A10:E10"; empty when nothing.
  virtual std::string CellNote(int /*row*/, int /*col*/) const { return {}; }

  Range Cells(int row, int col);                     // Worksheet.Cells(row, col)
  Range RangeOf(const Range& cell1, const Range& cell2);  // Worksheet.Range(cell1, cell2)
  // A1-style address on this sheet ("B:D", "$B$2:$D$300", "C7", "2:5", "Sheet1!A1" naming this
  // sheet); nullopt when it is no address or names another sheet.
  std::optional<Range> ParseAddress(const std::string& address);
};

class Workbook : public std::enable_shared_from_this<Workbook> {
 public:
  virtual ~Workbook() = default;
  virtual std::string Name() const = 0;       // file name without folder
  virtual std::string FullName() const = 0;   // path of its file
  virtual int SheetsCount() const = 0;
  virtual std::shared_ptr<Worksheet> SheetAt(int index) const = 0;  // 1-based
  virtual std::shared_ptr<Worksheet> SheetNamed(const std::string& name) const = 0;  // null when none
  virtual std::shared_ptr<Worksheet> ActiveSheet() const = 0;
  virtual void Activate(const std::shared_ptr<Worksheet>& sheet) = 0;
  // Sheets.Add(After:=after): a new empty worksheet after `after`; it becomes the active sheet.
  virtual std::shared_ptr<Worksheet> AddSheetAfter(const std::shared_ptr<Worksheet>& after) = 0;
  virtual bool Saved() const = 0;             // false while there are changes not written to its file
  virtual void Save() = 0;                    // .xlsx in place
  virtual void SaveAs(const std::string& path) = 0;  // .xlsx
};

class Application {
 public:
  virtual ~Application() = default;
  virtual std::shared_ptr<Worksheet> ActiveSheet() const = 0;     // null when no worksheet is active
  virtual std::shared_ptr<Workbook> ActiveWorkbook() const = 0;   // null when none is open
  // Application.InputBox(prompt, title, Type:=8): a range when cells are picked, nullopt on cancel.
  virtual std::optional<Range> InputBoxRange(const std::string& prompt, const std::string& title) = 0;
  virtual bool DisplayAlerts() const = 0;
  virtual void SetDisplayAlerts(bool on) = 0;
  virtual bool ScreenUpdating() const = 0;
  virtual void SetScreenUpdating(bool on) = 0;
  virtual int Calculation() const = 0;
  virtual void SetCalculation(int mode) = 0;
  virtual bool IsNumber(const Value& v) const = 0;   // WorksheetFunction.IsNumber
  virtual std::string Path() const = 0;             // the application's own folder
  // AddIns collection (1-based) and the first command bar's controls.
  virtual int AddInsCount() const = 0;
  virtual std::string AddInName(int index) const = 0;
  virtual bool AddInInstalled(int index) const = 0;
  virtual void SetAddInInstalled(int index, bool installed) = 0;
  virtual void DeleteMenuControl(int commandBar, const std::string& caption) = 0;  // fails when absent
};

}  // namespace dvp::xl
