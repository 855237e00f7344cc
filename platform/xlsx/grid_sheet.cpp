// SPDX-License-Identifier: GPL-3.0-or-later
// A worksheet of sparse cells: only cells that hold a value take memory.
#include "xlsx/workbook_model.h"

#include <algorithm>

#include "dvp/faults.h"
#include "xlsx/a1_address.h"

namespace dvp::xl {

// The workbook is held weakly. Once it is gone, Parent returns null and changes no longer mark it.
GridSheet::GridSheet(std::weak_ptr<FileWorkbook> book, std::string name)
    : book_(std::move(book)), name_(std::move(name)) {}

std::string GridSheet::Name() const {
  faults::Check("Worksheet.Name");
  return name_;
}

std::shared_ptr<Workbook> GridSheet::Parent() const {
  faults::Check("Worksheet.Parent");
  return book_.lock();
}

Value GridSheet::CellValue(int row, int col) const {
  // Rows and columns are 1-based, and positions outside the sheet throw. A position with no stored
  // cell reads as an empty Value.
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) ThrowOutsideSheet();
  const Value* v = cells_.Find(CellKey(row, col));
  return v ? *v : Value();
}

// Returns whether the sheet changed. Clearing a cell that does not exist, or storing a value the
// store reports as unchanged, returns false. cellsPerColumn_ counts the stored cells of each
// column, and an entry is erased at zero.
bool GridSheet::Store(int row, int col, const Value& v) {
  if (row < 1 || row > kMaxRows || col < 1 || col > kMaxColumns) ThrowOutsideSheet();
  std::uint64_t key = CellKey(row, col);
  // An empty text clears the cell, as typing nothing into it does.
  bool blank = v.isEmpty() || (v.isText() && v.text().empty());
  if (blank) {
    if (!cells_.Erase(key)) return false;
    if (--cellsPerColumn_[col] == 0) cellsPerColumn_.erase(col);
    return true;
  }
  const CellStore::Change change = cells_.Set(key, v);
  if (change == CellStore::Change::Added) ++cellsPerColumn_[col];
  return change != CellStore::Change::None;
}

void GridSheet::SetCellValue(int row, int col, const Value& v) {
  // Writes that change nothing neither record a changed cell nor mark the workbook as changed.
  if (!Store(row, col, v)) return;
  // A sheet added since the file was read is written whole; only a sheet of the file needs to
  // know which of its cells to write.
  if (!part_.empty()) changedCells_.insert(CellKey(row, col));
  if (auto book = book_.lock()) book->MarkChanged();
}

void GridSheet::SetPackagePart(std::string part, std::string relId) {
  part_ = std::move(part);
  relId_ = std::move(relId);
}

// Loading stores the value only: it records no changed cell and does not mark the workbook.
void GridSheet::Load(int row, int col, const Value& v) { Store(row, col, v); }

void GridSheet::Select(const Range& r) {
  // A range of another sheet is refused. Selecting also makes this sheet the active sheet of its
  // workbook.
  if (r.Sheet().get() != this) ThrowOutsideSheet();
  sel_[0] = r.FirstRow();
  sel_[1] = r.FirstColumn();
  sel_[2] = r.LastRow();
  sel_[3] = r.LastColumn();
  if (auto book = book_.lock()) book->Activate(std::static_pointer_cast<Worksheet>(shared_from_this()));
}

std::optional<Range> GridSheet::Selection() const {
  faults::Check("Worksheet.Selection");
  auto self = std::const_pointer_cast<Worksheet>(shared_from_this());
  return Range(self, sel_[0], sel_[1], sel_[2], sel_[3]);
}

int GridSheet::LastUsedRow() const {
  faults::Check("Worksheet.UsedRange");
  // This relies on the store's last key being in the last used row; an empty sheet gives 0.
  return cells_.empty() ? 0 : KeyRow(cells_.LastKey());
}

int GridSheet::LastUsedColumn() const {
  faults::Check("Worksheet.UsedRange");
  // cellsPerColumn_ holds only columns that have cells, so its greatest key is the last used
  // column.
  return cellsPerColumn_.empty() ? 0 : cellsPerColumn_.rbegin()->first;
}

void GridSheet::NoteFormulaWithoutValue(int row, int col) {
  const std::uint64_t key = CellKey(row, col);
  // A key not greater than the last one clears formulasSorted_, and so does a repeated key.
  // CellNote sorts the list once, when it is next needed.
  if (!formulasWithoutValue_.empty() && formulasWithoutValue_.back() >= key) formulasSorted_ = false;
  formulasWithoutValue_.push_back(key);
}

void GridSheet::NoteMergedCells(int row1, int col1, int row2, int col2) {
  // Corners are normalized, so a block read as C3:B2 is kept as B2:C3.
  merged_.push_back({std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)});
}

std::string GridSheet::CellNote(int row, int col) const {
  const std::uint64_t key = CellKey(row, col);
  // A cell that holds a value gets no note.
  if (cells_.Find(key)) return {};
  if (!formulasSorted_) {
    std::sort(formulasWithoutValue_.begin(), formulasWithoutValue_.end());
    formulasSorted_ = true;
  }
  if (std::binary_search(formulasWithoutValue_.begin(), formulasWithoutValue_.end(), key))
    return "holds a formula whose result the file does not hold (the workbook was saved without "
           "calculating it: open it in a spreadsheet program, calculate it and save it)";
  // The top-left cell of a block is not reported. For the block B2:C3, C2 gets "is part of the
  // merged cells B2:C3" and B2 gets nothing.
  for (const Block& b : merged_)
    if (row >= b.row1 && row <= b.row2 && col >= b.col1 && col <= b.col2 && !(row == b.row1 && col == b.col1))
      return "is part of the merged cells " + ColumnLetters(b.col1) + std::to_string(b.row1) + ":" +
             ColumnLetters(b.col2) + std::to_string(b.row2);
  return {};
}

}  // namespace dvp::xl
