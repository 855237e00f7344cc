// SPDX-License-Identifier: GPL-3.0-or-later
// The shared strings and the worksheets of a package, read element by element as the XML
// streams past. Each scanner follows where it is in the document by depth: only the elements the
// workbook format puts at that place count, as a tree reader that looks for named children
// would take them.
#include "xlsx/sheet_scanner.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "xlsx/a1_address.h"
#include "xlsx/xml_nodes.h"

namespace dvp::xl {

namespace {

bool Is(const char* local, const char* name) { return std::strcmp(local, name) == 0; }

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole number written in full (no sign, blanks or other characters); nullopt otherwise.
std::optional<long long> WholeNumber(std::string_view s) {
  long long n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return n;
}

}  // namespace

// Shared strings: sst (1) > si (2) > t (3), or si > r (3) > t (4), the first t of each run.

void SharedStringsScanner::Start(const char* local, const char**) {
  ++depth_;
  if (depth_ == 1) inSst_ = Is(local, "sst");
  else if (depth_ == 2 && inSst_ && Is(local, "si")) inItem_ = true, item_.clear();
  else if (depth_ == 3 && inItem_ && Is(local, "t")) inText_ = true;
  else if (depth_ == 3 && inItem_ && Is(local, "r")) inRun_ = true, runHadText_ = false;
  else if (depth_ == 4 && inRun_ && Is(local, "t") && !runHadText_) inText_ = true, runHadText_ = true;
}

void SharedStringsScanner::End(const char*) {
  if (depth_ == 2 && inItem_) {
    strings_.push_back(DecodeEscapes(item_));
    inItem_ = false;
  } else if (depth_ == 3) {
    inText_ = false;
    inRun_ = false;
  } else if (depth_ == 4) {
    inText_ = false;
  }
  --depth_;
}

void SharedStringsScanner::Text(std::string_view text) {
  // Only the text directly inside a <t>.
  if (inText_ && (depth_ == 3 || (depth_ == 4 && inRun_))) item_.append(text);
}

// Worksheets: worksheet (1) > sheetData (2) > row (3) > c (4) > v | f | is (5);
// is > t (6) or is > r (6) > t (7); worksheet > mergeCells (2) > mergeCell (3).

void SheetScanner::Start(const char* local, const char** attributes) {
  ++depth_;
  switch (depth_) {
    case 1: inWorksheet_ = Is(local, "worksheet"); break;
    case 2:
      if (!inWorksheet_) break;
      if (Is(local, "sheetData") && !sheetDataSeen_) inSheetData_ = sheetDataSeen_ = true;
      else if (Is(local, "mergeCells")) inMergeCells_ = true;
      break;
    case 3:
      if (inSheetData_ && Is(local, "row")) {
        const char* r = AttributeOf(attributes, "r");
        std::optional<long long> n = r ? WholeNumber(TrimSpaces(r)) : std::optional<long long>(row_ + 1);
        if (!n || *n < 1 || *n > kMaxRows) throw ScanError("row number out of the sheet in " + part_);
        row_ = static_cast<int>(*n);
        col_ = 0;
        inRow_ = true;
      } else if (inMergeCells_ && Is(local, "mergeCell")) {
        // Only for messages: a merged block that cannot be read is passed over.
        if (const char* ref = AttributeOf(attributes, "ref"))
          if (auto b = ParseA1(ref)) sheet_.NoteMergedCells(b->row1, b->col1, b->row2, b->col2);
      }
      break;
    case 4:
      if (inRow_ && Is(local, "c")) StartCell(attributes);
      break;
    case 5:
      if (!inCell_) break;
      if (Is(local, "v") && !hasValue_) hasValue_ = true, in_ = In::Value;
      else if (Is(local, "f")) hasFormula_ = true;
      else if (Is(local, "is") && !hasInline_) hasInline_ = inInline_ = true;
      break;
    case 6:
      if (!inInline_) break;
      if (Is(local, "t")) in_ = In::InlineText;
      else if (Is(local, "r")) inRun_ = true, runHadText_ = false;
      break;
    case 7:
      if (inRun_ && Is(local, "t") && !runHadText_) in_ = In::InlineText, runHadText_ = true;
      break;
    default: break;
  }
}

void SheetScanner::End(const char*) {
  switch (depth_) {
    case 2: inSheetData_ = inMergeCells_ = false; break;
    case 3: inRow_ = false; break;
    case 4:
      if (inCell_) EndCell();
      break;
    case 5: in_ = In::Nothing, inInline_ = false; break;
    case 6: in_ = In::Nothing, inRun_ = false; break;
    case 7: in_ = In::Nothing; break;
    default: break;
  }
  --depth_;
}

void SheetScanner::Text(std::string_view text) {
  // Only the text directly inside the <v> (depth 5) or an inline <t> (depth 6 or 7).
  if (in_ == In::Value && depth_ == 5) value_.append(text);
  else if (in_ == In::InlineText && (depth_ == 6 || depth_ == 7)) inline_.append(text);
}

void SheetScanner::StartCell(const char** attributes) {
  inCell_ = true;
  hasValue_ = hasFormula_ = hasInline_ = inInline_ = inRun_ = false;
  in_ = In::Nothing;
  value_.clear();
  inline_.clear();
  const char* t = AttributeOf(attributes, "t");
  type_ = t ? t : "n";
  const char* ref = AttributeOf(attributes, "r");
  ref_ = ref ? ref : "";
  if (ref) {
    auto b = ParseA1(ref);
    if (!b || b->row1 != b->row2 || b->col1 != b->col2) throw ScanError(std::string("bad cell reference ") + ref);
    row_ = b->row1;
    col_ = b->col1;
  } else {
    ++col_;
    if (col_ > kMaxColumns) throw ScanError("column out of the sheet in " + part_);
  }
}

Value SheetScanner::CellValue() const {
  if (type_ == "inlineStr") return DecodeEscapes(inline_);
  if (!hasValue_) return Value();
  if (type_ == "s") {
    std::optional<long long> k = WholeNumber(TrimSpaces(value_));
    if (!k || *k < 0 || static_cast<unsigned long long>(*k) >= strings_.size())
      throw ScanError("cell " + (ref_.empty() ? ColumnLetters(col_) + std::to_string(row_) : ref_) +
                      " refers to a missing shared string");
    return strings_[static_cast<std::size_t>(*k)];
  }
  if (type_ == "b") return Value(value_ == "1" || value_ == "true");
  if (type_ == "n") {
    std::string_view b = TrimSpaces(value_);
    double d = 0;
    auto [p, ec] = std::from_chars(b.data(), b.data() + b.size(), d);
    if (ec == std::errc() && p == b.data() + b.size() && !b.empty() && std::isfinite(d)) return d;
    return Value(value_);
  }
  return DecodeEscapes(value_);   // "str" (a formula's text), "e" (an error such as #N/A), "d"
}

void SheetScanner::EndCell() {
  inCell_ = false;
  Value v = CellValue();
  if (!v.isEmpty() && !(v.isText() && v.text().empty())) {
    sheet_.Load(row_, col_, v);
  } else if (hasFormula_ && (!hasValue_ || type_ != "str")) {
    // No result, or an empty one where the type wants a number (as some writers leave
    // formulas they did not calculate: "<f>2*1.5</f><v></v>").
    sheet_.NoteFormulaWithoutValue(row_, col_);
  }
}

}  // namespace dvp::xl
