// SPDX-License-Identifier: GPL-3.0-or-later
// The windowed run's two waits a user feels: from the menu pick to the main window on screen, and
// from the Export button to the drawing in the drawing window and in its file, for a survey of
// N points with ID and Z labels and all faces of the triangulation (the real windows on Qt's
// offscreen platform, the user's clicks from the tests' driver). Side by side, the same export
// without windows (the scripted view, then the drawing written), as `dorvane-rori export` runs it.
// Usage: bench_windowed_export [POINTS=3000] [RUNS=5]
#include <QApplication>
#include <QTimer>

#include <any>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <vector>

#include "core/Process.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvp/drawing_app.h"
#include "dvp/objects.h"
#include "dvp/workbook_app.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "bench_export_setup.h"
#include "bench_timing.h"
#include "ui_driver.h"
#include "windowed_drawing.h"

namespace {

namespace fs = std::filesystem;
using dvbench::Clock;
using dvbench::Median;
using dvbench::Ms;

// Notes when the main window is shown and when the export's progress window first speaks.
class TimingView : public dvp::ui::ForwardingView {
 public:
  using ForwardingView::ForwardingView;
  Clock::time_point mainShown{}, exportStarted{};
  void ShowModal(dvp::ui::Form& form) override {
    if (form.Name() == "frmMain") {
      QTimer::singleShot(0, [this] { mainShown = Clock::now(); });
    }
    ForwardingView::ShowModal(form);
  }
  void ShowModeless(dvp::ui::Form& form) override {
    if (form.Name() == "frmMessage" && exportStarted == Clock::time_point{}) exportStarted = Clock::now();
    ForwardingView::ShowModeless(form);
  }
};

// The same user actions through the scripted view into a drawing file: the export without windows.
double ScriptedExport(const fs::path& root, const fs::path& book, const fs::path& file) {
  auto excel = std::make_shared<dvp::xl::WorkbookApplication>((root / "excel").string());
  excel->OpenWorkbook(book.string());
  dvp::RegisterActiveObject("Excel.Application", std::any(std::shared_ptr<dvp::xl::Application>(excel)));
  auto cad = std::make_shared<dvp::cad::DrawingApplication>();
  auto doc = cad->OpenDrawing(file.string());
  dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(std::shared_ptr<dvp::cad::Application>(cad)));
  std::ostringstream out;
  dvp::ui::SetView(std::make_shared<dvp::ui::ScriptedView>(out, dvbench::kExportClicks));
  const auto t0 = Clock::now();
  dv::Process();
  doc->Save();
  const double ms = Ms(t0, Clock::now());
  dvp::ui::SetView(nullptr);
  dv::ClearPointTable();
  dv::ReleaseMainForm();
  dvp::RevokeActiveObject("Excel.Application");
  dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int points = argc > 1 ? std::atoi(argv[1]) : 3000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int n = 1;
  QApplication app(n, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));

  const fs::path root = fs::temp_directory_path() / ("dv-bench-windowed-" + std::to_string(::getpid()));
  const fs::path book = dvbench::PrepareExportHome(root, DV_ENGINE, DV_SOURCE_DIR, points);
  if (book.empty()) return 1;

  std::vector<double> toMain, toDrawing, toSaved, scripted;
  for (int r = 0; r < runs; ++r) {
    auto excel = std::make_shared<dvp::xl::WorkbookApplication>((root / "excel").string());
    excel->OpenWorkbook(book.string());
    dvp::RegisterActiveObject("Excel.Application", std::any(std::shared_ptr<dvp::xl::Application>(excel)));
    auto view = std::make_shared<dvq::QtView>();
    dvq::SheetWindow window(excel, view.get());
    window.show();
    Clock::time_point shown{}, saved{};
    host::WindowedDrawing drawing([] { return QString(); }, [] { return QString(); },
                                  [&](const QString&) { saved = Clock::now(); }, false);
    auto timing = std::make_shared<TimingView>(std::make_shared<host::RunView>(view, drawing));
    dvp::ui::SetView(timing);
    const fs::path file = root / ("site-" + std::to_string(r) + ".dxf");
    drawing.Register(file.string());
    dvtest::UiDriver driver(*view, dvbench::kExportClicks, &window);
    driver.Start();
    const auto picked = Clock::now();
    dv::Process();
    if (auto* w = drawing.Window()) {
      w->repaint();   // the first picture of the drawing on screen
      shown = Clock::now();
    }
    drawing.AfterRun();
    dv::ClearPointTable();
    dv::ReleaseMainForm();
    dvp::ui::SetView(nullptr);
    dvp::RevokeActiveObject("Excel.Application");
    dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
    if (!driver.Problems().empty() || timing->exportStarted == Clock::time_point{} || saved == Clock::time_point{}) {
      std::cerr << "the run did not export (" << (driver.Problems().empty() ? "" : driver.Problems().front()) << ")\n";
      return 1;
    }
    scripted.push_back(ScriptedExport(root, book, root / ("scripted-" + std::to_string(r) + ".dxf")));
    toMain.push_back(Ms(picked, timing->mainShown));
    toDrawing.push_back(Ms(timing->exportStarted, shown));
    toSaved.push_back(Ms(timing->exportStarted, saved));
  }
  std::printf("windowed run, %d points, ID and Z labels, all faces; median of %d runs\n", points, runs);
  std::printf("  %-52s %8.0f ms\n", "menu pick to the main window on screen", Median(toMain));
  std::printf("  %-52s %8.0f ms\n", "Export to the drawing in the drawing window", Median(toDrawing));
  std::printf("  %-52s %8.0f ms\n", "Export to the drawing saved in its file", Median(toSaved));
  std::printf("  %-52s %8.0f ms\n", "the same export without windows, drawing written", Median(scripted));
  std::printf("  %-52s %8.2f\n", "ratio windowed (saved) / without windows", Median(toSaved) / Median(scripted));
  fs::remove_all(root);
  return 0;
}
