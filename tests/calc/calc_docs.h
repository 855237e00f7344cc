// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Documents for the Calc tests, written as .xlsx files by the file-backed spreadsheet
// application, so that what Calc shows is checked against a writer of our own that its own tests
// check against an independent reader.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dvp/value.h"
#include "dvp/workbook_app.h"
#include "read_file.h"

namespace dvtest {

// A file's bytes, to see that it is as it was.
inline std::string Bytes(const std::filesystem::path& p) { return ReadFile(p); }

// A workbook of one sheet per entry; each sheet gets its cells from `fill(sheet index, set)`.
inline void WriteWorkbook(const std::filesystem::path& path, int sheets,
                          const std::function<void(int, const std::function<void(int, int, dvp::Value)>&)>& fill) {
  dvp::xl::WorkbookApplication app(path.parent_path().string());
  auto book = app.NewWorkbook();
  for (int s = 1; s < sheets; ++s) book->AddSheetAfter(book->SheetAt(s));
  for (int s = 1; s <= sheets; ++s) {
    auto sheet = book->SheetAt(s);
    fill(s, [&](int r, int c, dvp::Value v) { sheet->SetCellValue(r, c, v); });
  }
  book->Activate(book->SheetAt(1));
  book->SaveAs(path.string());
}

// A survey sheet: heading row, IDs in A, X Y Z in B:D, descriptions in E for `rows` points.
inline void SurveyRows(int rows, const std::function<void(int, int, dvp::Value)>& set) {
  const char* heads[] = {"ID", "X", "Y", "Z", "Description"};
  for (int c = 1; c <= 5; ++c) set(1, c, dvp::Value(heads[c - 1]));
  for (int i = 1; i <= rows; ++i) {
    set(i + 1, 1, dvp::Value(std::string("P").append(std::to_string(i))));
    // A jittered grid in projected metres, millimetre precision.
    auto frac = [](double v) { return v - std::floor(v); };
    auto mm = [](double v) { return std::round(v * 1000) / 1000; };
    set(i + 1, 2, dvp::Value(mm(481000.0 + (i % 97) * 3.25 + frac(i * 0.6180339887) * 1.3)));
    set(i + 1, 3, dvp::Value(mm(5411000.0 + (i / 97) * 3.5 + frac(i * 0.4142135623) * 1.1)));
    set(i + 1, 4, dvp::Value(mm(100.0 + 4 * std::sin(i * 0.05) + frac(i * 0.7320508075) * 0.4)));
    if (i % 7 == 0) set(i + 1, 5, dvp::Value("kerb"));
  }
}

}  // namespace dvtest
