// SPDX-License-Identifier: GPL-3.0-or-later
// Ranges of a worksheet: positions, addresses and cell values.
#include <algorithm>

#include "dvp/faults.h"
#include "dvp/spreadsheet.h"
#include "xlsx/a1_address.h"

namespace dvp::xl {

namespace {

bool RowInSheet(int r) { return r >= 1 && r <= kMaxRows; }
bool ColumnInSheet(int c) { return c >= 1 && c <= kMaxColumns; }

}  // namespace

// Corners are normalized before the bounds check, so (5,3,2,1) covers A2:C5. A null sheet throws
// "Object required".
Range::Range(std::shared_ptr<Worksheet> sheet, int row1, int col1, int row2, int col2)
    : sheet_(std::move(sheet)),
      row1_(std::min(row1, row2)), col1_(std::min(col1, col2)),
      row2_(std::max(row1, row2)), col2_(std::max(col1, col2)) {
  if (!sheet_) throw PlatformError("Object required", errnum::kObjectRequired);
  if (!RowInSheet(row1_) || !RowInSheet(row2_) || !ColumnInSheet(col1_) || !ColumnInSheet(col2_))
    ThrowOutsideSheet();
}

int Range::Row() const {
  faults::Check("Range.Row");
  return row1_;
}

int Range::Column() const {
  faults::Check("Range.Column");
  return col1_;
}

int Range::RowsCount() const {
  faults::Check("Range.RowsCount");
  // Both ends are included: rows 2 to 5 give 4.
  return row2_ - row1_ + 1;
}

int Range::ColumnsCount() const {
  faults::Check("Range.ColumnsCount");
  return col2_ - col1_ + 1;
}

Range Range::Columns(int i) const {
  faults::Check("Range.Columns");
  // i is 1-based from the range's first column and may reach past the range's last column, but not
  // past the sheet. For C2:E5, Columns(2) gives D2:D5.
  long long c = static_cast<long long>(col1_) + i - 1;
  if (c < 1 || c > kMaxColumns) ThrowOutsideSheet();
  return Range(sheet_, row1_, static_cast<int>(c), row2_, static_cast<int>(c));
}

Range Range::Cells(int i, int j) const {
  faults::Check("Range.Cells");
  // Computed in 64 bits: offsets far outside the sheet must fail, not wrap around.
  long long r = static_cast<long long>(row1_) + i - 1, c = static_cast<long long>(col1_) + j - 1;
  if (r < 1 || r > kMaxRows || c < 1 || c > kMaxColumns) ThrowOutsideSheet();
  return Range(sheet_, static_cast<int>(r), static_cast<int>(c), static_cast<int>(r), static_cast<int>(c));
}

Range Range::EntireColumn() const {
  faults::Check("Range.EntireColumn");
  return Range(sheet_, 1, col1_, kMaxRows, col2_);
}

Value Range::GetValue() const {
  faults::Check("Range.Value");
  // Only the top-left cell is read, whatever the size of the range.
  return sheet_->CellValue(row1_, col1_);
}

void Range::SetValue(const Value& v) const {
  faults::Check("Range.Value");
  for (int r = row1_; r <= row2_; ++r)
    for (int c = col1_; c <= col2_; ++c) sheet_->SetCellValue(r, c, v);
}

void Range::SetValues(const std::vector<Value>& row) const {
  faults::Check("Range.Value");
  // Every row of the range gets the list; columns past its end get "#N/A", as an array
  // assigned to a wider range does.
  for (int r = row1_; r <= row2_; ++r)
    for (int c = col1_; c <= col2_; ++c) {
      // k is the column's offset in the range. For A1:D2 and the list {1,2}, columns C and D of
      // both rows get "#N/A".
      std::size_t k = static_cast<std::size_t>(c - col1_);
      sheet_->SetCellValue(r, c, k < row.size() ? row[k] : Value("#N/A"));
    }
}

bool Range::IsEmpty() const {
  faults::Check("Range.Value");
  // Only the top-left cell is tested, so a range whose first cell is empty counts as empty.
  return sheet_->CellValue(row1_, col1_).isEmpty();
}

std::string Range::Address(bool rowAbsolute, bool columnAbsolute) const {
  faults::Check("Range.Address");
  const std::string rd = rowAbsolute ? "$" : "", cd = columnAbsolute ? "$" : "";
  // With both flags set, C2:D4 gives "$C$2:$D$4", B1:B1048576 gives "$B:$B", and one cell gives
  // "$A$1".
  bool wholeColumns = row1_ == 1 && row2_ == kMaxRows;
  bool wholeRows = col1_ == 1 && col2_ == kMaxColumns;
  if (wholeRows)   // also the whole sheet, which the spreadsheet writes as $1:$1048576
    return rd + std::to_string(row1_) + ":" + rd + std::to_string(row2_);
  if (wholeColumns) return cd + ColumnLetters(col1_) + ":" + cd + ColumnLetters(col2_);
  std::string first = cd + ColumnLetters(col1_) + rd + std::to_string(row1_);
  if (row1_ == row2_ && col1_ == col2_) return first;
  return first + ":" + cd + ColumnLetters(col2_) + rd + std::to_string(row2_);
}

void Range::Activate() const {
  faults::Check("Range.Activate");
  sheet_->Select(*this);
}

Range Worksheet::Cells(int row, int col) {
  faults::Check("Worksheet.Cells");
  return Range(shared_from_this(), row, col, row, col);
}

Range Worksheet::RangeOf(const Range& cell1, const Range& cell2) {
  faults::Check("Worksheet.Range");
  // Both cells must lie on this sheet. The result is their bounding block: B5 and D2 give B2:D5.
  if (cell1.Sheet().get() != this || cell2.Sheet().get() != this) ThrowOutsideSheet();
  return Range(shared_from_this(), std::min(cell1.FirstRow(), cell2.FirstRow()),
               std::min(cell1.FirstColumn(), cell2.FirstColumn()),
               std::max(cell1.LastRow(), cell2.LastRow()),
               std::max(cell1.LastColumn(), cell2.LastColumn()));
}

std::optional<Range> Worksheet::ParseAddress(const std::string& address) {
  faults::Check("Worksheet.Range");
  auto q = SplitSheetName(address);
  if (!q) return std::nullopt;
  // A sheet name in the address must match this sheet's name, or no range is returned. An address
  // without a sheet name always refers to this sheet.
  if (!q->sheet.empty() && !SameSheetName(q->sheet, Name())) return std::nullopt;
  auto b = ParseA1(q->reference);
  if (!b) return std::nullopt;
  return Range(shared_from_this(), b->row1, b->col1, b->row2, b->col2);
}

}  // namespace dvp::xl
