// SPDX-License-Identifier: GPL-3.0-or-later
// What keeping runs apart costs per run, as medians over many runs, each against what it replaces:
//   folder   a private exchange folder made, three files written into it, and removed; against
//            deleting the three files in the shared installation folder and writing them there
//   lock     the drawing's lock taken and let go
//   exchange a whole run of the program on four points: the private folder, the start in it and
//            the wait for its end; against the shared folder, the start and a polling wait for
//            the marker as before
// Usage: bench_runs_apart [RUNS=200]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dvp/document_lock.h"
#include "dvp/files.h"
#include "dvp/run_folder.h"
#include "bench_timing.h"

namespace {

namespace fs = std::filesystem;
using dvbench::Median;
using dvbench::Ms;

const std::string kInput = "4,1\r\n0,0,0\r\n1,0,0\r\n0,1,0\r\n0,0,1\r\n";

// Medians of two ways of doing one thing, taken in turns so that a machine that gets busier or
// quieter meanwhile weighs on both alike.
std::pair<double, double> Medians(int runs, const std::function<void()>& before, const std::function<void()>& after) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(Ms(before));
    b.push_back(Ms(after));
  }
  return {Median(a), Median(b)};
}

void Report(const char* what, double ms, double before) {
  if (before > 0) std::printf("%-9s %8.3f ms   before %8.3f ms   ratio %5.2f   extra %+.3f ms\n", what, ms, before,
                              ms / before, ms - before);
  else std::printf("%-9s %8.3f ms\n", what, ms);
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
  const fs::path root = fs::temp_directory_path() / ("dv-bench-runs-" + std::to_string(::getpid()));
  const fs::path install = root / "drive_c" / "Program Files" / "Dorvane";
  fs::create_directories(install);
  ::setenv("DORVANE_HOME", root.c_str(), 1);
  fs::copy_file(DV_ENGINE, install / "dorvane.exe");
  const std::string folder = "C:\\Program Files\\Dorvane";

  const auto [shared, own] = Medians(
      runs,
      [&] {
        for (const char* f : {"finished", "datadvn", "resdvn"}) ::unlink((install / f).c_str());
        dvp::fs::WriteTextFile(folder + "\\datadvn", kInput);
        dvp::fs::WriteTextFile(folder + "\\resdvn", "x");
        dvp::fs::WriteTextFile(folder + "\\finished", "\r\n");
      },
      [&] {
        dvp::fs::RunFolder run(folder);
        dvp::fs::WriteTextFile(run.Path() + "\\datadvn", kInput);
        dvp::fs::WriteTextFile(run.Path() + "\\resdvn", "x");
        dvp::fs::WriteTextFile(run.Path() + "\\finished", "\r\n");
      });
  Report("folder", own, shared);

  const fs::path drawing = root / "site.dxf";
  std::ofstream(drawing) << "0\nEOF\n";
  std::vector<double> locks;
  for (int i = 0; i < runs; ++i)
    locks.push_back(Ms([&] { dvp::fs::DocumentLock lock = dvp::fs::DocumentLock::Take(drawing, "the drawing"); }));
  Report("lock", Median(locks), 0);

  // The program on four points, the way each design runs it.
  for (const char* f : {"finished", "datadvn", "resdvn"}) ::unlink((install / f).c_str());
  const auto [before, after] = Medians(
      runs / 4 + 1,
      [&] {
        for (const char* f : {"finished", "datadvn", "resdvn"}) ::unlink((install / f).c_str());
        dvp::fs::WriteTextFile(folder + "\\datadvn", kInput);
        dvp::fs::SetCurrentDirectory(folder);
        const auto pid = dvp::fs::Shell("dorvane.exe", dvp::fs::WindowStyle::Hidden);
        while (!dvp::fs::FileExists(folder + "\\finished")) std::this_thread::sleep_for(std::chrono::microseconds(500));
        dvp::fs::ReadTextFile(folder + "\\resdvn");
        while (dvp::fs::IsRunning(pid)) std::this_thread::sleep_for(std::chrono::microseconds(500));
        fs::current_path(root);
      },
      [&] {
        dvp::fs::RunFolder run(folder);
        dvp::fs::WriteTextFile(run.Path() + "\\datadvn", kInput);
        const auto pid = dvp::fs::ShellIn("\"" + folder + "\\dorvane.exe\"", run.Path(), dvp::fs::WindowStyle::Hidden);
        dvp::fs::WaitForExit(pid, std::chrono::seconds(60));
        dvp::fs::ReadTextFile(run.Path() + "\\resdvn");
      });
  Report("exchange", after, before);
  fs::remove_all(root);
  return 0;
}
