// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted export of a survey from the document open in a live (headless) Calc, against the
// same export from the .xlsx file: `dorvane-rori export --calc` and `dorvane-rori export FILE`,
// run alternately, with and without the triangulated surface. Prints the median wall time of
// each and their ratio, and checks that both drawings are the same.
// Usage: bench_calc_export [POINTS=10000] [RUNS=5]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "calc_docs.h"
#include "live_calc.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int points = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
  auto& calc = dvtest::LiveCalc::Get();
  if (!calc.Error().empty()) {
    std::cerr << calc.Error() << "\n";
    return 1;
  }
  const fs::path root = calc.Folder() / "bench";
  fs::create_directories(root);
  const fs::path book = root / "survey.xlsx";
  dvtest::WriteWorkbook(book, 1, [&](int, const auto& set) { dvtest::SurveyRows(points, set); });
  auto app = calc.Connect();
  app->LoadDocument(book.string());

  const std::string host = std::string(DV_BINARY_DIR) + "/host/dorvane-rori";
  auto run = [&](const std::string& args) {
    return dvtest::RunCommand("cd '" + root.string() + "' && DORVANE_HOME='" + (root / "home").string() + "' '" + host +
                              "' " + args + " < /dev/null 2>&1");
  };
  auto install = run("install");
  if (install.status != 0) {
    std::cerr << install.out;
    return 1;
  }

  std::printf("export of %d points, %d runs each (median wall time of the whole command)\n", points, runs);
  for (const char* tin : {"none", "all"}) {
    std::vector<double> live, file;
    for (int i = 0; i < runs; ++i) {
      for (bool fromCalc : {true, false}) {
        const std::string drawing = fromCalc ? "live.dxf" : "file.dxf";
        fs::remove(root / drawing);
        const std::string source = fromCalc ? "--calc " + calc.Pipe() : std::string("survey.xlsx");
        auto t0 = Clock::now();
        auto r = run("export " + source + " --drawing " + drawing + " --range B:D --labels ids --tin " + tin);
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (r.status != 0) {
          std::cerr << r.out;
          return 1;
        }
        (fromCalc ? live : file).push_back(s);
      }
      if (dvtest::Bytes(root / "live.dxf") != dvtest::Bytes(root / "file.dxf")) {
        std::cerr << "the drawings from Calc and from the file differ\n";
        return 1;
      }
    }
    const double a = Median(live), b = Median(file);
    std::printf("  --tin %-4s  from Calc %.3f s   from the .xlsx file %.3f s   ratio Calc/file %.2f\n", tin, a, b, a / b);
  }
  app->Disconnect();
  return 0;
}
