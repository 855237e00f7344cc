// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The documents and sheets of the Calc behind the application, as dvp::xl workbooks and
// worksheets. One object per document and per sheet, so that ranges compare by their sheet.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/uno/Reference.hxx>

#include "bridge.h"
#include "dvp/spreadsheet.h"

namespace dvcalc::detail {

namespace sheet = com::sun::star::sheet;

// What the documents share with the application: the pipe, and the count that tells every
// sheet when what it read may be out of date (the user may have changed the document since).
class CalcSheet;
class CalcBook;
struct Link {
  std::shared_ptr<Bridge> bridge;
  std::chrono::milliseconds timeout{30000};   // of every call
  unsigned generation = 0;
  // While the screen is not updated, cell writes wait and go to Calc together (a block in one
  // call) before anything reads the sheet or the screen is updated again.
  bool deferWrites = false;
  std::vector<std::weak_ptr<CalcSheet>> pending;
  // Everything that holds the office's objects: once the connection is dead they are let go,
  // since a process keeps only one connection to an office and a new one would not work while
  // objects of the old one are still held (a data area the add-in keeps, say).
  std::vector<std::weak_ptr<CalcBook>> books;
  std::function<void()> releaseApplication;

  template <class F>
  auto Call(const char* what, F&& f) -> decltype(f()) {
    try {
      return bridge->Call(what, timeout, std::forward<F>(f));
    } catch (const dvp::PlatformError&) {
      if (!bridge->Alive()) ReleaseAll();
      throw;
    }
  }
  void FlushWrites();
  void ReleaseAll();
};

class CalcBook;

class CalcSheet final : public dvp::xl::Worksheet {
 public:
  CalcSheet(std::shared_ptr<Link> link, std::weak_ptr<CalcBook> book, uno::Reference<sheet::XSpreadsheet> sheet,
            std::string name);

  std::string Name() const override;
  std::shared_ptr<dvp::xl::Workbook> Parent() const override;
  dvp::Value CellValue(int row, int col) const override;
  void SetCellValue(int row, int col, const dvp::Value& v) override;
  void Select(const dvp::xl::Range& r) override;
  std::optional<dvp::xl::Range> Selection() const override;
  int LastUsedRow() const override;
  int LastUsedColumn() const override;

  const uno::Reference<sheet::XSpreadsheet>& Uno() const { return sheet_; }
  // The name the sheet had when we first met it (how the document's sheets are told apart).
  const std::string& KnownName() const { return name_; }
  // A block of this sheet as a Calc cell range (whole columns end at Calc's last row).
  uno::Reference<uno::XInterface> CellRange(int row1, int col1, int row2, int col2) const;
  // Writes what waits to be written.
  void Flush();
  // Lets go of the office's sheet object (the connection is dead).
  void Release() { sheet_.clear(); }

 private:
  // Cells read in one call: rows row1..row2, columns col1..col2, row by row.
  struct Block {
    int row1, col1, row2, col2;
    std::vector<dvp::Value> cells;
    bool Holds(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    dvp::Value& At(int r, int c) { return cells[static_cast<std::size_t>(r - row1) * (col2 - col1 + 1) + (c - col1)]; }
  };
  void Refresh() const;       // forgets what was read when the generation moved on
  void ReadUsedArea() const;
  const Block& Fetch(int row, int col) const;
  void CheckWritable() const;

  std::shared_ptr<Link> link_;
  std::weak_ptr<CalcBook> book_;
  uno::Reference<sheet::XSpreadsheet> sheet_;
  std::string name_;
  mutable unsigned generation_ = 0;
  mutable bool fresh_ = false;
  mutable int usedRows_ = 0, usedCols_ = 0;   // valid when fresh_
  mutable std::optional<bool> writable_;
  mutable std::deque<Block> blocks_;
  std::map<std::pair<int, int>, dvp::Value> waiting_;   // (row, column) -> value
};

class CalcBook final : public dvp::xl::Workbook {
 public:
  static std::shared_ptr<CalcBook> Create(std::shared_ptr<Link> link, uno::Reference<sheet::XSpreadsheetDocument> doc);

  std::string Name() const override;
  std::string FullName() const override;
  int SheetsCount() const override;
  std::shared_ptr<dvp::xl::Worksheet> SheetAt(int index) const override;
  std::shared_ptr<dvp::xl::Worksheet> SheetNamed(const std::string& name) const override;
  std::shared_ptr<dvp::xl::Worksheet> ActiveSheet() const override;
  void Activate(const std::shared_ptr<dvp::xl::Worksheet>& sheet) override;
  std::shared_ptr<dvp::xl::Worksheet> AddSheetAfter(const std::shared_ptr<dvp::xl::Worksheet>& after) override;
  bool Saved() const override;
  void Save() override;
  void SaveAs(const std::string& path) override;

  const uno::Reference<sheet::XSpreadsheetDocument>& Uno() const { return doc_; }
  // The one object for a sheet of this document.
  std::shared_ptr<CalcSheet> Wrap(const uno::Reference<sheet::XSpreadsheet>& sheet) const;
  // 0-based position of a sheet in the document, -1 when it is none of its sheets.
  int IndexOf(const dvp::xl::Worksheet* sheet) const;
  // The document's view, if it has one (a document loaded hidden has one too).
  uno::Reference<uno::XInterface> Controller() const;
  // Lets go of the office's objects (the connection is dead).
  void Release();
  // A PlatformError unless the document may be changed (not read-only; with `structure`, also
  // sheets may be added).
  void CheckWritable(bool structure) const;

 private:
  CalcBook(std::shared_ptr<Link> link, uno::Reference<sheet::XSpreadsheetDocument> doc);
  std::shared_ptr<Link> link_;
  uno::Reference<sheet::XSpreadsheetDocument> doc_;
  mutable std::vector<std::shared_ptr<CalcSheet>> sheets_;
};

// Values as Calc hands them over (a number, a text, or nothing), as the add-in reads them.
dvp::Value FromAny(const uno::Any& a);

}  // namespace dvcalc::detail
