// SPDX-License-Identifier: GPL-3.0-or-later
// What the data-area check tells the user beyond its pass or fail: what a cell holds, and where
// the reading of the points stopped while rows below still hold values.
#include "data/DataAreaReport.h"

#include <algorithm>

#include "data/frmMain.h"
#include "dvp/error.h"
#include "dvp/value.h"

namespace dv {

namespace {

// The error values a cell can hold, as the spreadsheet writes them.
bool IsErrorValue(const std::string& t) {
  static const char* const kErrors[] = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?",
                                        "#NUM!",  "#N/A",    "#GETTING_DATA", "#SPILL!", "#CALC!"};
  for (const char* e : kErrors)
    if (t == e) return true;
  return false;
}

bool IsNumberAsText(const dvp::Value& v) {
  if (!v.isText()) return false;
  try {
    dvp::ToDouble(v);
    return true;
  } catch (const dvp::PlatformError&) {
    return false;
  }
}

}  // namespace

std::string WhatCellHolds(const dvp::xl::Range& cell) {
  const dvp::Value v = cell.GetValue();
  switch (v.kind()) {
    case dvp::Value::Kind::Empty: {
      std::string note = cell.Sheet()->CellNote(cell.Row(), cell.Column());
      return note.empty() ? "is blank" : note;
    }
    case dvp::Value::Kind::Number: return "holds the number " + dvp::FormatNumber(v.number());
    case dvp::Value::Kind::Boolean: return std::string("holds the Boolean value ") + (v.boolean() ? "TRUE" : "FALSE");
    case dvp::Value::Kind::Text: break;
  }
  if (IsErrorValue(v.text())) return "holds the error value " + v.text();
  // A long text is shown by its beginning, cut between characters.
  std::string shown = v.text();
  if (shown.size() > 40) {
    std::size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
    shown = shown.substr(0, cut) + "...";
  }
  return "holds the text \"" + shown + "\"" + (IsNumberAsText(v) ? " (a number stored as text)" : "");
}

bool IsClue(const dvp::xl::Range& cell) {
  const dvp::Value v = cell.GetValue();
  if (v.isEmpty()) return !cell.Sheet()->CellNote(cell.Row(), cell.Column()).empty();
  return v.isBoolean() || (v.isText() && (IsErrorValue(v.text()) || IsNumberAsText(v)));
}

std::string Where(const dvp::xl::Range& r) { return r.Address(false, false); }

namespace {

std::string& DataAreaReport() {
  static std::string report;
  return report;
}

}  // namespace

void NoteWhereTheDataEnded(const dvp::xl::Range& picked, int first, int last, const dvp::xl::Range& stop,
                           bool offending) {
  const auto& sheet = picked.Sheet();
  const int stopRow = last + 1;   // in range rows
  const int lastRow = std::min(picked.RowsCount(), sheet->LastUsedRow() - picked.Row() + 1);
  int rowsWithValues = 0, firstWith = 0, lastWith = 0;
  for (int i = stopRow; i <= lastRow; ++i) {
    bool any = false;
    for (int j = 1; j <= 3 && !any; ++j) any = !picked.Cells(i, j).IsEmpty();
    if (!any) continue;
    ++rowsWithValues;
    if (!firstWith) firstWith = i;
    lastWith = i;
  }
  if (rowsWithValues == 0 && !offending) return;   // nothing below the data: nothing left out
  const int sheetRow0 = picked.Row() - 1;
  const dvp::xl::Range area = sheet->RangeOf(picked.Cells(first, 1), picked.Cells(last, 3));
  const int count = last - first + 1;
  std::string line = sheet->Name() + "!" + Where(area) + ": " + std::to_string(count) +
                     (count == 1 ? " point" : " points") + "; the reading stopped at " + Where(stop) + ", which " +
                     WhatCellHolds(stop);
  if (rowsWithValues > 0) {   // always, unless the sheet's used range lags behind its cells
    line += "; " + std::to_string(rowsWithValues) + (rowsWithValues == 1 ? " row" : " rows");
    if (firstWith == lastWith) line += " (" + std::to_string(sheetRow0 + firstWith) + ")";
    else line += " from " + std::to_string(sheetRow0 + firstWith) + " to " + std::to_string(sheetRow0 + lastWith);
    line += rowsWithValues == 1 ? " holds values that were not read" : " hold values that were not read";
  }
  DataAreaReport() += line + "\n";
}

std::string TakeDataAreaReport() {
  std::string out;
  out.swap(DataAreaReport());
  return out;
}

}  // namespace dv

// For the host: where the data areas defined since the last call stopped above their end (see
// dv::TakeDataAreaReport).
extern "C" const char* DorvaneDataAreaReport() {
  static std::string report;
  report = dv::TakeDataAreaReport();
  return report.c_str();
}
