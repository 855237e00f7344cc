// SPDX-License-Identifier: GPL-3.0-or-later
// Defining the data area: the range prompt (hovSet) and the check that finds where the points
// start and end, the ID and description columns, and fills the point table (CheckRange2).
#include <exception>
#include <functional>
#include <limits>

#include "core/MainMod.h"
#include "data/DataAreaReport.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvp/error.h"
#include "dvp/ui.h"

namespace dv {

namespace {

constexpr const char* kPrompt =
    "Select the columns (or area) containing the X Y Z coordinates (the Z coordinates cells can be "
    "blank)\r\nAny column to the left/right of these 3 columns is assumed to contain point "
    "IDs/descriptions";

// Row positions in the check are 16-bit: past 32,767 the check ends through its error path.
constexpr int kMaxPosition = std::numeric_limits<std::int16_t>::max();
[[noreturn]] void ThrowOverflow() { throw dvp::PlatformError("Overflow", dvp::errnum::kOverflow); }

// Runs one statement whose failure does not matter.
void Try(const std::function<void()>& statement) {
  try {
    statement();
  } catch (const std::exception&) {
  }
}

std::string ColumnLettersOf(const dvp::xl::Range& column) {
  std::string a = column.EntireColumn().Address(true, false);   // "E:E"
  return a.substr(0, a.find(':'));
}

void ShowError(const std::string& routine, const std::string& description) {
  dvp::ui::MsgBox("Error in " + routine + ": " + description,
                  dvp::ui::vbOKOnly | dvp::ui::vbExclamation, "Dorvane");
}

}  // namespace

void frmMain::hovSet_Click() {
  // The prompt starts from the top of the active worksheet.
  try {
    auto book = ExcelApp ? ExcelApp->ActiveWorkbook() : nullptr;
    auto sheet = book ? book->ActiveSheet() : nullptr;
    if (!sheet) throw dvp::PlatformError("No active worksheet", dvp::errnum::kObjectRequired);
    sheet->Cells(1, 1).Activate();
  } catch (const dvp::PlatformError& e) {
    ShowError("hovSet_Click", e.description());
    return;
  }
  // From here on failures are passed over; the alerts are switched on again on every path.
  Try([] { ExcelApp->SetDisplayAlerts(false); });
  std::optional<dvp::xl::Range> picked;
  Try([&] { picked = ExcelApp->InputBoxRange(kPrompt, "Data area"); });
  if (picked && !(picked->RowsCount() == 1 && picked->ColumnsCount() == 1)) {
    std::optional<dvp::xl::Range> offending;
    std::string idColumn, descColumn;
    bool ok = false;
    Try([&] { ok = CheckRange2(*picked, offending, idColumn, descColumn); });
    ShowDataArea(ok, offending, idColumn, descColumn);
  }
  Try([] { ExcelApp->SetDisplayAlerts(true); });
}

void frmMain::ShowDataArea(bool ok, const std::optional<dvp::xl::Range>& offending,
                           const std::string& idColumn, const std::string& descColumn) {
  if (!ok || !DataArea) {
    Label3.Caption.clear();
    Label3.ToolTipText.clear();
    Label7.Caption = "Unspecified data area";
    return;
  }
  Try([&] {
    Label3.Caption = DataArea->Address();
    Label3.ToolTipText = Label3.Caption;
  });
  std::string status = std::to_string(PointCount) + " data points";
  status += "\nPoint IDs/descriptions at columns: " + (idColumn.empty() ? std::string("-") : idColumn) +
            "/" + descColumn;
  if (offending) Try([&] { status += "\nnon-numeric data at address: " + offending->Address(false, false); });
  Label7.Caption = status;
  Try([] { DataArea->Activate(); });
}

bool frmMain::CheckRange2(const dvp::xl::Range& picked, std::optional<dvp::xl::Range>& offending,
                          std::string& idColumn, std::string& descColumn) {
  auto reset = [&] {
    ClearPointTable();
    offending.reset();
    idColumn.clear();
    descColumn.clear();
  };
  reset();
  // What the check found, said after the error's description when it ends in its error path.
  std::string finding;
  try {
    if (picked.ColumnsCount() != 3) {
      dvp::ui::MsgBox("You must select 3 columns\n(add a blank column for zero Z coordinates)",
                      dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
      return false;
    }
    const int rows = picked.RowsCount();
    auto blank = [&](int i, int j) { return picked.Cells(i, j).IsEmpty(); };
    auto number = [&](int i, int j) { return ExcelApp->IsNumber(picked.Cells(i, j).GetValue()); };

    // First data row: X and Y numbers, Z blank or a number; headings above it are skipped. The
    // first cell that may say why a row is no data row is kept for the message, and so is the
    // first cell holding anything.
    int first = 0;
    std::optional<dvp::xl::Range> clue, firstValue;
    for (int i = 1; i <= rows; ++i) {
      if (i > kMaxPosition) {
        finding = "no row of X Y Z numbers in the first " + std::to_string(kMaxPosition) + " rows of " +
                  Where(picked) + "; ";
        if (clue) finding += Where(*clue) + " " + WhatCellHolds(*clue);
        else if (firstValue) finding += "the first cell with a value is " + Where(*firstValue) + ", which " +
                                        WhatCellHolds(*firstValue);
        else finding += "they are blank";
        ThrowOverflow();
      }
      if (!blank(i, 1) && !blank(i, 2) && number(i, 1) && number(i, 2) && (blank(i, 3) || number(i, 3))) {
        first = i;
        break;
      }
      for (int j = 1; j <= 3 && !clue; ++j) {
        dvp::xl::Range cell = picked.Cells(i, j);
        if (!firstValue && !cell.IsEmpty()) firstValue = cell;
        if (IsClue(cell)) clue = cell;
      }
    }
    if (first == 0) {
      std::string message = "Selected columns do not contain X Y Z numeric data";
      if (clue) message += "\n(" + Where(*clue) + " " + WhatCellHolds(*clue) + ")";
      dvp::ui::MsgBox(message, dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
      return false;
    }
    // Last data row: the data ends above a blank X or Y, or above the first non-numeric cell.
    int last = rows;
    std::optional<dvp::xl::Range> stop;
    for (int i = first + 1; i <= rows; ++i) {
      if (i > kMaxPosition) {
        finding = "the X Y Z numbers from " + Where(picked.Cells(first, 1)) + " run on past row " +
                  std::to_string(kMaxPosition) + " of " + Where(picked) + ", the most a data area can hold; pick " +
                  "fewer rows, or split the points";
        ThrowOverflow();
      }
      int bad = 0;
      if (blank(i, 1) || blank(i, 2)) {
        last = i - 1;
        stop = picked.Cells(i, blank(i, 1) ? 1 : 2);
        break;
      }
      if (!number(i, 1)) bad = 1;
      else if (!number(i, 2)) bad = 2;
      else if (!blank(i, 3) && !number(i, 3)) bad = 3;
      if (bad) {
        last = i - 1;
        offending = picked.Cells(i, bad);
        stop = offending;
        break;
      }
    }

    const int count = last - first + 1;
    const int r0 = picked.Row() + first - 1;
    if (r0 > kMaxPosition) {
      finding = "the first row of X Y Z numbers, " + Where(picked.Cells(first, 1)) + ", lies past sheet row " +
                std::to_string(kMaxPosition) + "; the data must start above it";
      ThrowOverflow();
    }
    const int c = picked.Column();
    // The records are read from the sheet of the picked range.
    const std::shared_ptr<dvp::xl::Worksheet>& sheet = picked.Sheet();
    const bool hasId = c > 1;
    const int firstCol = hasId ? c - 1 : c;
    dvp::xl::Range area = sheet->RangeOf(sheet->Cells(r0, firstCol), sheet->Cells(r0 + count - 1, c + 3));
    std::string ids = hasId ? ColumnLettersOf(area.Columns(1)) : std::string();
    std::string descs = ColumnLettersOf(area.Columns(hasId ? 5 : 4));

    std::vector<PointRecord> points(static_cast<std::size_t>(count) + 1);
    for (int k = 1; k <= count; ++k) {
      const int row = r0 + k - 1;
      PointRecord& p = points[k];
      if (hasId) p.ID = dvp::ToText(sheet->Cells(row, c - 1).GetValue());
      p.X = dvp::ToDouble(sheet->Cells(row, c).GetValue());
      p.Y = dvp::ToDouble(sheet->Cells(row, c + 1).GetValue());
      p.Z = dvp::ToDouble(sheet->Cells(row, c + 2).GetValue());   // blank gives 0
      p.Description = dvp::ToText(sheet->Cells(row, c + 3).GetValue());
    }
    if (stop) NoteWhereTheDataEnded(picked, first, last, *stop, offending.has_value());
    Points = std::move(points);
    PointCount = count;
    DataArea = area;
    idColumn = ids;
    descColumn = descs;
    return true;
  } catch (const std::exception& e) {
    ShowError("CheckRange2", dvp::DescriptionOf(e) + (finding.empty() ? "" : "\n(" + finding + ")"));
  }
  reset();
  return false;
}

}  // namespace dv

