// SPDX-License-Identifier: GPL-3.0-or-later
// bench_sheet_window [ROWS]: writes a survey workbook of ROWS rows (default 100,000; ID, X, Y, Z,
// description), then opens it in the spreadsheet window on the offscreen platform and scrolls
// through it. Prints the time to read the workbook, to show it, and the median and worst time of
// a frame while scrolling page by page and jumping about (a frame over 50 ms is a visible pause).
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "dvp/workbook_app.h"
#include "dvq/sheet_window.h"
#include "bench_timing.h"

namespace {

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

using dvbench::Median;

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  std::string name = "dv-bench-sheet-";
  name += std::to_string(::getpid());
  const auto folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "survey.xlsx").string();
  {
    dvp::xl::WorkbookApplication writer(folder.string());
    auto book = writer.NewWorkbook();
    auto sheet = book->ActiveSheet();
    const char* heads[] = {"ID", "Easting", "Northing", "Elevation", "Description"};
    for (int c = 1; c <= 5; ++c) sheet->SetCellValue(1, c, heads[c - 1]);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(0, 1000);
    for (int r = 2; r <= rows + 1; ++r) {
      std::string id = "P";
      id += std::to_string(r - 1);
      sheet->SetCellValue(r, 1, id);
      sheet->SetCellValue(r, 2, 480000 + d(rng));
      sheet->SetCellValue(r, 3, 5410000 + d(rng));
      sheet->SetCellValue(r, 4, 200 + d(rng) / 10);
      sheet->SetCellValue(r, 5, "ground");
    }
    book->SaveAs(path);
  }

  auto excel = std::make_shared<dvp::xl::WorkbookApplication>(folder.string());
  dvq::SheetWindow window(excel, nullptr);
  window.resize(1280, 800);
  window.show();
  QApplication::processEvents();

  QElapsedTimer t;
  t.start();
  const bool opened = window.OpenWorkbook(QString::fromStdString(path));
  window.Grid()->viewport()->repaint();
  const double openMs = Ms(t);
  if (!opened) return 1;

  QScrollBar* bar = window.Grid()->verticalScrollBar();
  std::vector<double> frames;
  std::mt19937 rng(11);
  for (int i = 0; i < 400; ++i) {
    // Page after page, then jumps anywhere (a drag of the scroll bar's handle).
    const int to = i < 200 ? bar->value() + bar->pageStep() : std::uniform_int_distribution<int>(0, rows)(rng);
    t.restart();
    bar->setValue(to);
    window.Grid()->viewport()->repaint();
    frames.push_back(Ms(t));
  }
  int slow = 0;
  for (double f : frames) slow += f > 50 ? 1 : 0;
  std::printf("frames over 50 ms: %d (the first: %.1f ms)\n", slow, frames.front());
  std::printf("rows %d\nopen (read + show) %.1f ms\nscroll frame median %.2f ms, worst %.2f ms over %zu frames\n", rows,
              openMs, Median(frames), *std::max_element(frames.begin(), frames.end()), frames.size());
  std::filesystem::remove_all(folder);
  return 0;
}
