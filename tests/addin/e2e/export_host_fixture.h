// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A per-test installation of dorvane-rori (its own per-user folder under a scratch root), and the
// helpers the end-to-end tests share: running the command from the scratch root, survey points,
// and the independent readers that check what a drawing holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exchange_files.h"
#include "read_file.h"
#include "run_command.h"
#include "test_folder.h"

namespace e2e {

namespace fs = std::filesystem;

using Result = dvtest::CommandResult;
using dvtest::ReadFile;

struct Pt {
  std::string id;
  double x, y, z;
  std::string desc;
};

inline Result Shell(const std::string& cmd) { return dvtest::RunCommand(cmd + " 2>&1"); }

inline bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Terrain points on a jittered grid, in projected metres with millimetre precision; `seed` gives
// another set of the same kind.
inline std::vector<Pt> Terrain(int n, unsigned seed = 12345) {
  std::vector<Pt> pts;
  int cols = static_cast<int>(std::ceil(std::sqrt(n)));
  auto rnd = [&] { seed = seed * 1103515245u + 12345u; return ((seed >> 8) & 0xFFFF) / 65536.0 - 0.5; };
  for (int i = 0; i < n; ++i) {
    double x = (i % cols + 0.5 + 0.6 * rnd()) * 4.0, y = (i / cols + 0.5 + 0.6 * rnd()) * 4.0;
    double z = 100 + 8 * std::sin(x / 40) * std::cos(y / 30) + 0.01 * x + 0.2 * rnd();
    char id[16];
    std::snprintf(id, sizeof id, "P%04d", i + 1);
    pts.push_back({id, std::round((481000 + x) * 1000) / 1000, std::round((5411000 + y) * 1000) / 1000,
                   std::round(z * 1000) / 1000, i % 7 == 0 ? "kerb" : ""});
  }
  return pts;
}

class ExportHostFixture : public ::testing::Test {
 protected:
  fs::path bin, src, root, home, install;

  void SetUp() override {
    bin = std::getenv("DV_BINARY_DIR");
    src = std::getenv("DV_SOURCE_DIR");
    root = dvtest::FreshTestFolder("dv-export-host-");
    home = root / "home";
    Result r = Host("install");
    ASSERT_EQ(r.status, 0) << r.out;
    install = home / "drive_c" / "Program Files" / "Dorvane";
    ASSERT_TRUE(fs::exists(install / "dorvane.exe")) << r.out;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path Program() const { return bin / "host" / "dorvane-rori"; }
  // The command line of `dorvane-rori ARGS` started in the scratch root, without a terminal.
  std::string HostLine(const std::string& args) const {
    return "cd '" + root.string() + "' && DORVANE_HOME='" + home.string() + "' '" + Program().string() + "' " +
           args + " < /dev/null";
  }
  Result Host(const std::string& args) { return Shell(HostLine(args)); }
  std::string Csv(const std::string& name, const std::vector<Pt>& pts) {
    std::ofstream o(root / name);
    o.precision(15);
    o << "ID,X,Y,Z,Description\n";
    for (const auto& p : pts) o << p.id << "," << p.x << "," << p.y << "," << p.z << "," << p.desc << "\n";
    return (root / name).string();
  }
  // The program's own answer for these points: its result file, run by hand.
  fs::path EngineResult(const std::vector<Pt>& pts, int faceOption, double scale = 1) {
    fs::path dir = root / ("engine-" + std::to_string(faceOption));
    fs::create_directories(dir);
    std::ofstream o(dir / "datadvn", std::ios::binary);
    o.precision(15);
    o << pts.size() << "," << faceOption << "\r\n";
    for (const auto& p : pts) o << p.x * scale << "," << p.y * scale << "," << p.z * scale << "\r\n";
    o.close();
    Shell("cd '" + dir.string() + "' && '" + (bin / "engine" / "dorvane").string() + "'");
    return dir / "resdvn";
  }
  std::string Check(const fs::path& dxf, const std::string& extra = "") {
    return Shell("/usr/bin/python3 '" + (src / "tests" / "addin" / "e2e" / "test_export_check_drawing.py").string() +
                 "' '" + dxf.string() + "' " + extra)
        .out;
  }
  // The drawing's surface against an independent Delaunay triangulation of the points of `csv`:
  // "surface ok FACES", "surface wrong ...", or "surface none".
  std::string CheckSurface(const fs::path& dxf, const fs::path& csv) { return CheckSurfaces({{dxf, csv}}).front(); }
  // The same for several drawings in one go: one line each, in order.
  std::vector<std::string> CheckSurfaces(const std::vector<std::pair<fs::path, fs::path>>& drawings) {
    std::string line = "/usr/bin/python3 '" + (src / "tests" / "addin" / "e2e" / "check_surface.py").string() + "'";
    for (const auto& [dxf, csv] : drawings) line += " '" + dxf.string() + "' '" + csv.string() + "'";
    std::istringstream out(Shell(line).out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(out, l);) lines.push_back(l);
    lines.resize(drawings.size(), "(no answer)");
    return lines;
  }
  // No exchange file is left in the installation folder or in the runs' exchange folders there.
  bool InstallClean() const { return dvtest::NoExchangeFilesIn(install); }
  // Replaces the installed program (by a rename: a program file that is running cannot be opened
  // for writing, and an earlier one may still be ending).
  void InstallEngine(const std::string& script) {
    std::ofstream(install / "dorvane.exe.new") << script;
    fs::permissions(install / "dorvane.exe.new", fs::perms::owner_all);
    fs::rename(install / "dorvane.exe.new", install / "dorvane.exe");
  }
};

}  // namespace e2e
