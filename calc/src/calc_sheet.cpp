// SPDX-License-Identifier: GPL-3.0-or-later
// A sheet of a Calc document: cells read in blocks, writes (deferred while the screen is not
// updated), the selection and the used area.
#include <algorithm>

#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XSheetCellCursor.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XUsedAreaCursor.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XProtectable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>

#include "dvp/faults.h"
#include "model.h"
#include "selection.h"

namespace dvcalc::detail {

namespace css = com::sun::star;
using uno::Any;
using uno::Reference;
using uno::Sequence;
using uno::UNO_QUERY;
using uno::UNO_QUERY_THROW;

namespace {

// Upper bound on the cells of one getDataArray call; Fetch divides it by the block width to get
// the rows of a block, and Flush divides it by the write width to get the rows per call.
constexpr int kBlockCells = 65536;   // cells read in one call at most
// When the used area is wider than this, a block spans this many columns around the requested
// column instead of the whole used width.
constexpr int kWideBlock = 64;       // columns of a block on a sheet wider than that
// Fetch keeps at most this many blocks and drops the one read first when a new one is added.
constexpr std::size_t kBlocksKept = 8;

// Used for cell positions outside the sheet's limits and for ranges that belong to another sheet.
[[noreturn]] void OutsideSheet() {
  throw dvp::PlatformError("Application-defined or object-defined error", 1004);
}

// Truth values go to Calc as 1.0 or 0.0, and an empty value as an empty string, which leaves the
// cell blank.
Any ToAny(const dvp::Value& v) {
  if (v.isNumber()) return Any(v.number());
  if (v.isBoolean()) return Any(v.boolean() ? 1.0 : 0.0);
  if (v.isText()) return Any(FromUtf8(v.text()));
  return Any(rtl::OUString());
}

// What a cell holds once Calc has it: an empty text is a blank cell, a truth value a number.
dvp::Value Stored(const dvp::Value& v) {
  if (v.isBoolean()) return dvp::Value(v.boolean() ? 1.0 : 0.0);
  if (v.isText() && v.text().empty()) return dvp::Value();
  return v;
}

}  // namespace

// Doubles and booleans are read straight from the Any's storage; an empty string and any other
// type class, such as a void Any, give an empty value.
dvp::Value FromAny(const Any& a) {
  switch (a.getValueTypeClass()) {
    case uno::TypeClass_DOUBLE: return dvp::Value(*static_cast<const double*>(a.getValue()));
    case uno::TypeClass_STRING: {
      rtl::OUString s;
      a >>= s;
      return s.isEmpty() ? dvp::Value() : dvp::Value(ToUtf8(s));
    }
    case uno::TypeClass_BOOLEAN: return dvp::Value(*static_cast<const sal_Bool*>(a.getValue()) ? 1.0 : 0.0);
    default: return dvp::Value();
  }
}

CalcSheet::CalcSheet(std::shared_ptr<Link> link, std::weak_ptr<CalcBook> book, Reference<sheet::XSpreadsheet> sheet,
                     std::string name)
    : link_(std::move(link)), book_(std::move(book)), sheet_(std::move(sheet)), name_(std::move(name)) {}

std::string CalcSheet::Name() const {
  dvp::faults::Check("Worksheet.Name");
  return link_->Call("Worksheet.Name", [&] { return ToUtf8(Reference<css::container::XNamed>(sheet_, UNO_QUERY_THROW)->getName()); });
}

std::shared_ptr<dvp::xl::Workbook> CalcSheet::Parent() const {
  dvp::faults::Check("Worksheet.Parent");
  return book_.lock();
}

Reference<uno::XInterface> CalcSheet::CellRange(int row1, int col1, int row2, int col2) const {
  return Reference<css::table::XCellRange>(sheet_, UNO_QUERY_THROW)
      ->getCellRangeByPosition(col1 - 1, row1 - 1, col2 - 1, row2 - 1);
}

// The cached blocks, the used area and the writable flag last while fresh_ is set and the link's
// generation is unchanged. fresh_ stays false if ReadUsedArea throws, so the next call reads
// again.
void CalcSheet::Refresh() const {
  if (fresh_ && generation_ == link_->generation) return;
  blocks_.clear();
  writable_.reset();
  fresh_ = false;
  generation_ = link_->generation;
  ReadUsedArea();
  fresh_ = true;
}

void CalcSheet::ReadUsedArea() const {
  auto end = link_->Call("Worksheet.UsedRange", [&] {
    Reference<sheet::XSheetCellCursor> cursor = sheet_->createCursor();
    Reference<sheet::XUsedAreaCursor>(cursor, UNO_QUERY_THROW)->gotoEndOfUsedArea(false);
    return Reference<sheet::XCellRangeAddressable>(cursor, UNO_QUERY_THROW)->getRangeAddress();
  });
  // Calc's end row and column are 0-based, so adding 1 gives a count; it is clamped to the limits
  // of our sheets.
  usedRows_ = std::min(end.EndRow + 1, dvp::xl::kMaxRows);
  usedCols_ = std::min(static_cast<int>(end.EndColumn) + 1, dvp::xl::kMaxColumns);
  // With the used area at 1 × 1, Fetch reads just A1. An empty A1 makes the sheet count as having
  // no used area (0 × 0).
  if (usedRows_ == 1 && usedCols_ == 1) {
    // An empty sheet's used area is A1 too.
    fresh_ = true;
    if (Fetch(1, 1).cells[0].isEmpty()) usedRows_ = usedCols_ = 0;
  }
}

// Returns a cached block holding the cell, or reads a new one starting at `row`. Callers pass a
// cell inside the used area, so the block never reaches past it.
const CalcSheet::Block& CalcSheet::Fetch(int row, int col) const {
  for (const Block& b : blocks_)
    if (b.Holds(row, col)) return b;
  Block b;
  const int width = std::min(usedCols_, kWideBlock);
  // Example: with 200 used columns and col 100, col1 = clamp(92, 1, 137) = 92 and col2 = 155. With
  // 10 used columns, the block is columns 1 to 10.
  b.col1 = usedCols_ <= kWideBlock ? 1 : std::clamp(col - 8, 1, usedCols_ - kWideBlock + 1);
  b.col2 = b.col1 + width - 1;
  b.row1 = row;
  // With 64 columns this gives 65536 / 64 = 1024 rows. With 10 columns it gives 6553 rows, and
  // both are cut off at the last used row.
  b.row2 = std::min(usedRows_, row + std::max(1, kBlockCells / width) - 1);
  const int w = b.col2 - b.col1 + 1, h = b.row2 - b.row1 + 1;
  b.cells.reserve(static_cast<std::size_t>(w) * h);
  link_->Call("Range.Value", [&] {
    Reference<css::table::XCellRange> range(CellRange(b.row1, b.col1, b.row2, b.col2), UNO_QUERY_THROW);
    Sequence<Sequence<Any>> data = Reference<sheet::XCellRangeData>(range, UNO_QUERY_THROW)->getDataArray();
    // The row count must match exactly. A row shorter than w is padded with empty cells at the
    // loop below.
    if (data.getLength() != h) throw dvp::PlatformError("Range.Value: Calc gave " + std::to_string(data.getLength()) +
                                                        " rows for " + std::to_string(h));
    for (int i = 0; i < h; ++i) {
      const Sequence<Any>& line = data[i];
      for (int j = 0; j < w; ++j) {
        const Any& a = j < line.getLength() ? line[j] : Any();
        // A cell that has no value in the data array is read as the string of that cell instead.
        if (a.hasValue()) {
          b.cells.push_back(FromAny(a));
        } else {
          // A formula error gives nothing here; the cell's text is what the user sees ("#DIV/0!").
          Reference<css::text::XTextRange> cell(range->getCellByPosition(j, i), UNO_QUERY_THROW);
          b.cells.push_back(FromAny(Any(cell->getString())));
        }
      }
    }
  });
  // Appending to a deque keeps references to the other blocks valid. The returned reference lasts
  // until that block is dropped here or Refresh clears the cache.
  if (blocks_.size() >= kBlocksKept) blocks_.pop_front();
  blocks_.push_back(std::move(b));
  return blocks_.back();
}

// Waiting writes are sent first, so the read sees them. A cell beyond the used area is empty
// without any call to Calc.
dvp::Value CalcSheet::CellValue(int row, int col) const {
  if (row < 1 || row > dvp::xl::kMaxRows || col < 1 || col > dvp::xl::kMaxColumns) OutsideSheet();
  const_cast<CalcSheet*>(this)->Flush();
  Refresh();
  if (row > usedRows_ || col > usedCols_) return dvp::Value();
  const Block& b = Fetch(row, col);
  // Cells are stored row by row. Example: a block with row1 5, col1 1 and col2 10 holds cell (7,
  // 3) at index 2 × 10 + 2 = 22.
  return b.cells[static_cast<std::size_t>(row - b.row1) * (b.col2 - b.col1 + 1) + (col - b.col1)];
}

// Only a true result is cached, until Refresh resets it. The document is checked first, then the
// sheet's protection, and a protected sheet is queried again on every write.
void CalcSheet::CheckWritable() const {
  if (writable_ && *writable_) return;
  if (auto book = book_.lock()) book->CheckWritable(false);
  bool locked = link_->Call("Worksheet.Protect", [&] {
    return Reference<css::util::XProtectable>(sheet_, UNO_QUERY_THROW)->isProtected();
  });
  if (locked) throw dvp::PlatformError("The sheet '" + Name() + "' is protected in Calc: its cells cannot be changed",
                                       dvp::errnum::kPermissionDenied);
  writable_ = true;
}

void CalcSheet::SetCellValue(int row, int col, const dvp::Value& v) {
  if (row < 1 || row > dvp::xl::kMaxRows || col < 1 || col > dvp::xl::kMaxColumns) OutsideSheet();
  Refresh();
  CheckWritable();
  const dvp::Value stored = Stored(v);
  // A sheet joins link_->pending only when its first waiting cell arrives. A later write to the
  // same cell replaces the earlier value in the map.
  if (link_->deferWrites) {
    if (waiting_.empty()) link_->pending.push_back(std::static_pointer_cast<CalcSheet>(shared_from_this()));
    waiting_[{row, col}] = stored;
  } else {
    link_->Call("Range.Value", [&] {
      Reference<css::table::XCell> cell = Reference<css::table::XCellRange>(sheet_, UNO_QUERY_THROW)
                                              ->getCellByPosition(col - 1, row - 1);
      // Numbers go in through setValue and texts through setString. An empty value clears the cell
      // with an empty formula.
      if (stored.isNumber()) cell->setValue(stored.number());
      else if (stored.isText()) Reference<css::text::XTextRange>(cell, UNO_QUERY_THROW)->setString(FromUtf8(stored.text()));
      else cell->setFormula(rtl::OUString());
    });
  }
  // What was read stays true, with this cell as written.
  for (Block& b : blocks_)
    if (b.Holds(row, col)) b.At(row, col) = stored;
  // The used area only grows: writing a blank cell never shrinks it.
  if (!stored.isEmpty() && (row > usedRows_ || col > usedCols_)) {
    usedRows_ = std::max(usedRows_, row);
    usedCols_ = std::max(usedCols_, col);
  }
}

// The waiting cells' bounding box decides how they are written. If every cell of the box is
// waiting, whole row slices go in one call each; otherwise there is one call per cell. Example:
// (1,1), (1,2) and (2,1) make a 2 × 2 box holding 3 cells, so they are written one by one.
void CalcSheet::Flush() {
  if (waiting_.empty()) return;
  std::map<std::pair<int, int>, dvp::Value> cells;
  cells.swap(waiting_);   // a failed write is not tried again
  int r1 = dvp::xl::kMaxRows, c1 = dvp::xl::kMaxColumns, r2 = 0, c2 = 0;
  for (const auto& [at, v] : cells) {
    r1 = std::min(r1, at.first), r2 = std::max(r2, at.first);
    c1 = std::min(c1, at.second), c2 = std::max(c2, at.second);
  }
  // Kept as long long because the product w × h of a sheet-sized box does not fit in an int.
  const long long w = c2 - c1 + 1, h = r2 - r1 + 1;
  link_->Call("Range.Value", [&] {
    Reference<css::table::XCellRange> sheetCells(sheet_, UNO_QUERY_THROW);
    if (static_cast<long long>(cells.size()) != w * h) {
      // Scattered cells: one by one.
      for (const auto& [at, v] : cells) {
        Reference<sheet::XCellRangeData> one(CellRange(at.first, at.second, at.first, at.second), UNO_QUERY_THROW);
        const Any value = ToAny(v);
        const Sequence<Any> line(&value, 1);
        one->setDataArray(Sequence<Sequence<Any>>(&line, 1));
      }
      return;
    }
    // A full block (as an import writes it): whole slices of rows in one call each.
    const long long rowsPerCall = std::max(1LL, kBlockCells / w);
    // The map orders cells by (row, column), so walking it fills each row left to right. This only
    // works because the box is known to be full.
    auto it = cells.begin();
    for (long long top = r1; top <= r2; top += rowsPerCall) {
      const long long bottom = std::min<long long>(r2, top + rowsPerCall - 1);
      Sequence<Sequence<Any>> data(static_cast<sal_Int32>(bottom - top + 1));
      auto* rows = data.getArray();
      for (long long i = 0; i < bottom - top + 1; ++i) {
        rows[i].realloc(static_cast<sal_Int32>(w));
        auto* line = rows[i].getArray();
        for (long long j = 0; j < w; ++j, ++it) line[j] = ToAny(it->second);
      }
      Reference<sheet::XCellRangeData>(CellRange(static_cast<int>(top), c1, static_cast<int>(bottom), c2), UNO_QUERY_THROW)
          ->setDataArray(data);
    }
  });
}

// The range must belong to this sheet. Waiting writes are sent before the view changes, and a
// sheet whose document is gone gets an error.
void CalcSheet::Select(const dvp::xl::Range& r) {
  if (r.Sheet().get() != this) OutsideSheet();
  Flush();
  auto book = book_.lock();
  if (!book) OutsideSheet();
  link_->Call("Range.Activate", [&] {
    Reference<uno::XInterface> controller = book->Controller();
    if (!controller.is()) return;   // a document without a view has no selection to show
    Reference<sheet::XSpreadsheetView>(controller, UNO_QUERY_THROW)->setActiveSheet(sheet_);
    Reference<css::view::XSelectionSupplier>(controller, UNO_QUERY_THROW)
        ->select(Any(CellRange(r.FirstRow(), r.FirstColumn(), r.LastRow(), r.LastColumn())));
  });
}

// Gives nullopt when the document is gone, when no cells are selected, or when the selection lies
// on another sheet. The comparison uses the 0-based sheet position.
std::optional<dvp::xl::Range> CalcSheet::Selection() const {
  dvp::faults::Check("Worksheet.Selection");
  const_cast<CalcSheet*>(this)->Flush();
  auto book = book_.lock();
  if (!book) return std::nullopt;
  auto block = link_->Call("Worksheet.Selection", [&] { return SelectedBlock(book->Controller()); });
  if (!block || block->sheet != book->IndexOf(this)) return std::nullopt;
  return dvp::xl::Range(std::const_pointer_cast<dvp::xl::Worksheet>(shared_from_this()), block->row1, block->col1,
                        block->row2, block->col2);
}

// Rows up to the last one used; 0 for an empty sheet. Waiting writes are counted, since they are
// sent first.
int CalcSheet::LastUsedRow() const {
  dvp::faults::Check("Worksheet.UsedRange");
  const_cast<CalcSheet*>(this)->Flush();
  Refresh();
  return usedRows_;
}

int CalcSheet::LastUsedColumn() const {
  dvp::faults::Check("Worksheet.UsedRange");
  const_cast<CalcSheet*>(this)->Flush();
  Refresh();
  return usedCols_;
}

// Called by Call once the bridge is dead. Every document still alive lets go of its office
// objects, waiting writes are dropped, and the application's hook runs before the bridge is
// abandoned.
void Link::ReleaseAll() {
  for (auto& w : books)
    if (auto b = w.lock()) b->Release();
  books.clear();
  pending.clear();
  if (releaseApplication) releaseApplication();
  bridge->Abandon();
}

// Pending is moved out and cleared first, so the list is empty afterwards. Sheets that no longer
// exist are skipped.
void Link::FlushWrites() {
  auto sheets = std::move(pending);
  pending.clear();
  for (auto& w : sheets)
    if (auto s = w.lock()) s->Flush();
}

}  // namespace dvcalc::detail
