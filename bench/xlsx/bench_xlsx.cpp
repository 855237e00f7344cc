// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a large workbook after a sheet is added takes no longer than reading it: the save writes
// the new sheet and the sheet list and copies every other part with its compressed data. Prints
// the medians of reading the workbook, of saving it in place after a text import's sheet was
// added, and, side by side, of writing the same workbook whole (our writer, and openpyxl's load
// and save when /usr/bin/python3 has it).
// Usage: bench_xlsx [ROWS=100000] [IMPORTED_POINTS=1000] [RUNS=5]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dvp/workbook_app.h"
#include "xlsx/workbook_model.h"
#include "xlsx/xlsx_file.h"
#include "bench_timing.h"

namespace {

namespace fs = std::filesystem;
using dvbench::Clock;
using dvbench::Median;
using dvbench::Ms;

// A survey sheet of `rows` points (ID, X, Y, Z, description) under a heading, and a second sheet.
void MakeWorkbook(const std::string& path, int rows) {
  dvp::xl::WorkbookApplication app(fs::path(path).parent_path().string());
  auto book = app.NewWorkbook();
  auto s = book->SheetAt(1);
  s->RangeOf(s->Cells(1, 1), s->Cells(1, 5)).SetValues({"ID", "X", "Y", "Z", "Description"});
  for (int r = 2; r <= rows + 1; ++r) {
    std::string id = std::to_string(r - 1);
    id.insert(0, 1, 'P');
    s->Cells(r, 1).SetValue(id);
    s->Cells(r, 2).SetValue(481000 + r * 0.731);
    s->Cells(r, 3).SetValue(5411000 + (r % 977) * 1.117);
    s->Cells(r, 4).SetValue(100 + (r % 131) * 0.013);
    if (r % 7 == 0) s->Cells(r, 5).SetValue("kerb stone");
  }
  book->AddSheetAfter(s)->Cells(1, 1).SetValue("notes");
  book->SaveAs(path);
}

void AddImportSheet(const std::shared_ptr<dvp::xl::Workbook>& book, int points) {
  auto sheet = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  sheet->RangeOf(sheet->Cells(1, 1), sheet->Cells(1, 5)).SetValues({"ID", "X", "Y", "Z", "Description"});
  for (int k = 1; k <= points; ++k) {
    sheet->Cells(k + 1, 1).SetValue(std::to_string(k));
    sheet->Cells(k + 1, 2).SetValue(10.5 + k);
    sheet->Cells(k + 1, 3).SetValue(20.25 + k);
    sheet->Cells(k + 1, 4).SetValue(k * 0.1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int points = argc > 2 ? std::atoi(argv[2]) : 1000;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  fs::path root = fs::temp_directory_path() / ("dv-bench-xlsx-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const std::string source = (root / "survey.xlsx").string();
  MakeWorkbook(source, rows);
  std::printf("workbook: %d rows, %.1f MB; the added sheet: %d points; %d runs each\n", rows,
              fs::file_size(source) / 1e6, points, runs);

  std::vector<double> read, save, whole;
  for (int run = 0; run < runs; ++run) {
    const std::string path = (root / "book.xlsx").string();
    fs::copy_file(source, path, fs::copy_options::overwrite_existing);
    dvp::xl::WorkbookApplication app(root.string());
    auto t0 = Clock::now();
    auto book = app.OpenWorkbook(path);
    auto t1 = Clock::now();
    AddImportSheet(book, points);
    auto t2 = Clock::now();
    book->Save();
    auto t3 = Clock::now();
    dvp::xl::WriteXlsx(*std::dynamic_pointer_cast<dvp::xl::FileWorkbook>(book), (root / "whole.xlsx").string());
    auto t4 = Clock::now();
    read.push_back(Ms(t0, t1));
    save.push_back(Ms(t2, t3));
    whole.push_back(Ms(t3, t4));
  }
  std::printf("read                        median %9.1f ms\n", Median(read));
  std::printf("save after adding a sheet   median %9.1f ms   save/read %.2f\n", Median(save), Median(save) / Median(read));
  std::printf("write whole (libxlsxwriter) median %9.1f ms   whole/save %.1f\n", Median(whole),
              Median(whole) / Median(save));

  // The independent peer: openpyxl loads and saves the whole workbook.
  const std::string py = "/usr/bin/python3 -c \"import sys, time, openpyxl\n"
                         "t = time.perf_counter(); wb = openpyxl.load_workbook(sys.argv[1]); r = time.perf_counter()\n"
                         "wb.create_sheet('Import'); wb.save(sys.argv[2]); s = time.perf_counter()\n"
                         "print('%.1f %.1f' % ((r - t) * 1e3, (s - r) * 1e3))\" '" +
                         source + "' '" + (root / "peer.xlsx").string() + "' 2>/dev/null";
  if (FILE* p = ::popen(py.c_str(), "r")) {
    double r = 0, s = 0;
    if (std::fscanf(p, "%lf %lf", &r, &s) == 2)
      std::printf("openpyxl load / save        once   %9.1f / %.1f ms\n", r, s);
    ::pclose(p);
  }
  fs::remove_all(root);
  return 0;
}
