// SPDX-License-Identifier: GPL-3.0-or-later
// The whole export of a survey workbook with labels and the triangulated surface (all faces),
// from opening the workbook to the written DXF and the listing of what it holds (which the export
// command prints at its end), with the time of each step of the progress window and the peak
// memory of the process. bench_host.py compares whole runs of the export command with other builds.
// Usage: bench_export [POINTS=10000]
#include <sys/resource.h>

#include <any>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/Process.h"
#include "dvp/drawing_app.h"
#include "dvp/drawing_contents.h"
#include "dvp/forms.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"
#include "bench_export_setup.h"
#include "bench_timing.h"

namespace {

namespace fs = std::filesystem;
using dvbench::Clock;
using dvbench::Ms;

// Passes everything to the scripted view and notes when each step text appears.
class TimingView : public dvp::ui::ForwardingView {
 public:
  using ForwardingView::ForwardingView;
  std::vector<std::pair<std::string, Clock::time_point>> steps;
  int MsgBox(const std::string& p, int b, const std::string& t) override {
    std::cerr << "message: " << t << ": " << p << "\n";
    return ForwardingView::MsgBox(p, b, t);
  }
  void Repaint(dvp::ui::Control& c) override {
    if (c.Owner().Name() == "frmMessage" && c.Name() == "Label1") {
      std::string s = c.Caption.substr(0, c.Caption.find('\r'));
      steps.emplace_back(s, Clock::now());
    }
    ForwardingView::Repaint(c);
  }
};

// CPU time (user + system) in ms.
double CpuMs(int who) {
  rusage u{};
  getrusage(who, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace

int main(int argc, char** argv) {
  int points = argc > 1 ? std::atoi(argv[1]) : 10000;
  fs::path root = fs::temp_directory_path() / ("dv-bench-export-" + std::to_string(::getpid()));
  const fs::path book = dvbench::PrepareExportHome(root, DV_ENGINE, DV_SOURCE_DIR, points);
  if (book.empty()) return 1;
  const fs::path drawing = root / "survey.dxf";

  std::ostringstream viewOut;
  auto scripted = std::make_shared<dvp::ui::ScriptedView>(viewOut, dvbench::kExportClicks);
  auto view = std::make_shared<TimingView>(scripted);
  auto previous = dvp::ui::SetView(view);

  const double cpu0 = CpuMs(RUSAGE_SELF);
  auto t0 = Clock::now();
  auto excel = std::make_shared<dvp::xl::WorkbookApplication>((root / "excel").string());
  excel->OpenWorkbook(book.string());
  dvp::RegisterActiveObject("Excel.Application", std::any(std::shared_ptr<dvp::xl::Application>(excel)));
  auto cad = std::make_shared<dvp::cad::DrawingApplication>();
  auto doc = cad->OpenDrawing(drawing.string());
  dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(std::shared_ptr<dvp::cad::Application>(cad)));
  auto tOpened = Clock::now();
  dv::Process();
  auto tDone = Clock::now();
  doc->Save();
  auto tSaved = Clock::now();
  const auto contents = dvp::cad::ReadDrawingContents(drawing);
  auto tListed = Clock::now();
  dvp::ui::SetView(previous);

  std::printf("export of %d points with ID and Z labels and all faces of the triangulation\n", points);
  std::printf("  %-48s %8.0f ms\n", "open the workbook and the drawing", Ms(t0, tOpened));
  Clock::time_point last = tOpened;
  std::string lastName = "main window, options, data area check";
  for (const auto& [name, t] : view->steps) {
    std::printf("  %-48s %8.0f ms\n", lastName.c_str(), Ms(last, t));
    last = t;
    lastName = name;
  }
  std::printf("  %-48s %8.0f ms\n", (lastName + " (closing)").c_str(), Ms(last, tDone));
  std::printf("  %-48s %8.0f ms\n", "write the DXF", Ms(tDone, tSaved));
  std::printf("  %-48s %8.0f ms\n", "read it back for the listing", Ms(tSaved, tListed));
  std::printf("  %-48s %8.0f ms\n", "total", Ms(t0, tListed));
  std::printf("  CPU time of the add-in and the platform (the program not included): %.0f ms\n"
              "  (wall-clock times grow when other work shares the machine's cores)\n",
              CpuMs(RUSAGE_SELF) - cpu0);
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  std::printf("  DXF size %.1f MB (%ld mesh faces); peak memory of the process %.1f MB\n",
              static_cast<double>(fs::file_size(drawing)) / 1e6, contents.meshFaces, self.ru_maxrss / 1024.0);
  fs::remove_all(root);
  return 0;
}
