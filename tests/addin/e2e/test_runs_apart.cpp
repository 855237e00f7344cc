// SPDX-License-Identifier: GPL-3.0-or-later
// Runs that meet: exports started together into one per-user folder, a disk that fills up under
// the exchange, old exchange files, a run killed while its program works, two runs writing one
// drawing or one workbook, relative paths, a program that hangs, a drawing that is a pipe, a
// registry that cannot be written. Every run either does what it was asked, checked against an
// independent reader and triangulation, or says clearly what it did not do; none loses another's
// work or draws another's surface.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export_host_fixture.h"

namespace {

using namespace e2e;

constexpr uid_t kNobody = 65534;

class RunsApart : public ExportHostFixture {
 protected:
  // The commands started together, each from the scratch root; their results in order.
  std::vector<Result> Together(const std::vector<std::string>& args) {
    std::vector<Result> results(args.size());
    std::vector<std::thread> runs;
    for (std::size_t i = 0; i < args.size(); ++i)
      runs.emplace_back([&, i] { results[i] = Host(args[i]); });
    for (auto& t : runs) t.join();
    return results;
  }
  // Hands the scratch root to the unprivileged user "nobody", except what `keep` names, which
  // stays root's and read-only for others.
  void GiveToNobody(const std::vector<fs::path>& keep) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
      ASSERT_EQ(::lchown(it->path().c_str(), kNobody, kNobody), 0) << it->path();
    ASSERT_EQ(::chown(root.c_str(), kNobody, kNobody), 0);
    for (const fs::path& p : keep) {
      ASSERT_EQ(::chown(p.c_str(), 0, 0), 0) << p;
      ASSERT_EQ(::chmod(p.c_str(), 0755), 0) << p;
    }
  }
  Result AsNobody(const std::string& args) {
    return Shell("setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
                 " --clear-groups sh -c \"" + HostLine(args) + "\"");
  }
};

// Exports of different point sets started together into one per-user folder each draw their own
// surface, the Delaunay triangulation of their points face by face, even with a complete result
// of other points (and its marker) lying in the installation folder.
TEST_F(RunsApart, ExportsStartedTogetherEachDrawTheirOwnSurface) {
  const std::vector<Pt> old = Terrain(40, 7);
  std::ofstream(install / "resdvn") << ReadFile(EngineResult(old, 1));
  std::ofstream(install / "finished") << "\r\n";
  for (int n : {2, 4}) {
    std::vector<std::string> args;
    for (int k = 0; k < n; ++k) {
      const std::string name = "s" + std::to_string(n) + "-" + std::to_string(k);
      Csv(name + ".csv", Terrain(n == 2 ? 3000 : 1500, 1000u * n + k));
      args.push_back("export " + name + ".csv --range B:D --tin all --labels none");
    }
    const std::vector<Result> results = Together(args);
    std::vector<std::pair<fs::path, fs::path>> drawings;
    for (int k = 0; k < n; ++k) {
      const std::string name = "s" + std::to_string(n) + "-" + std::to_string(k);
      drawings.emplace_back(root / (name + ".dxf"), root / (name + ".csv"));
      EXPECT_EQ(results[k].status, 0) << results[k].out;
      EXPECT_TRUE(Has(results[k].out, "Drawing written: " + drawings.back().first.string())) << results[k].out;
    }
    const std::vector<std::string> surfaces = CheckSurfaces(drawings);
    for (int k = 0; k < n; ++k) EXPECT_EQ(surfaces[k].rfind("surface ok ", 0), 0u) << surfaces[k] << "\n" << results[k].out;
  }
  EXPECT_TRUE(fs::exists(install / "resdvn")) << "another run's files are not this run's to remove";
  fs::remove(install / "resdvn");
  fs::remove(install / "finished");
  EXPECT_TRUE(InstallClean());
}

// The disk under the installation folder fills up while the program writes its result: the
// export says so and draws no surface (the program reports the failed write instead of leaving a
// face list cut short).
TEST_F(RunsApart, AResultCutShortOnAFullDiskIsReportedNotDrawn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small disk (tmpfs) under the installation folder";
  if (Shell("unshare -m sh -c 'mount -t tmpfs -o size=64k tmpfs \"" + root.string() + "\"'").status != 0)
    GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
  const std::vector<Pt> pts = Terrain(3000, 31);
  Csv("full.csv", pts);
  // Room for the program and the points, not for the 800 KB of faces.
  const auto engineBytes = fs::file_size(install / "dorvane.exe");
  const auto room = (engineBytes / 4096 + 1) * 4096 + 160 * 1024;
  fs::copy_file(install / "dorvane.exe", root / "engine-copy");
  const std::string line = "unshare -m sh -c \"mount -t tmpfs -o size=" + std::to_string(room) + " tmpfs '" +
                           install.string() + "' && cp '" + (root / "engine-copy").string() + "' '" +
                           (install / "dorvane.exe").string() + "' && cd '" + root.string() + "' && DORVANE_HOME='" +
                           home.string() + "' '" + Program().string() +
                           "' export full.csv --range B:D --tin all --labels none < /dev/null\"";
  const Result r = Shell(line);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "dorvane-rori export: Dorvane | exclamation | Cannot calculate triangulation (the "
                         "triangulation program could not write its result: No space left on device)"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "Drawing written")) << r.out;   // the points are drawn
  EXPECT_TRUE(Has(CheckSurface(root / "full.dxf", root / "full.csv"), "surface none"));
}

// Exchange files of an earlier run that this user cannot remove: in an installation folder the
// user may not write, or in an exchange folder another user left there. The run stops, naming the
// folder or the file, and draws no surface; the old files stay as they were.
TEST_F(RunsApart, OldExchangeFilesThatCannotBeRemovedStopTheRunNamingThem) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up files another user may not remove";
  const std::string oldResult = ReadFile(EngineResult(Terrain(40, 3), 1));
  fs::remove_all(root / "engine-1");
  std::ofstream(install / "resdvn") << oldResult;
  std::ofstream(install / "finished") << "\r\n";
  Csv("mine.csv", Terrain(200, 5));
  GiveToNobody({install});
  Result r = AsNobody("export mine.csv --range B:D --tin all --labels none");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Cannot calculate triangulation (No folder for the exchange files can be made in "
                         "'C:\\Program Files\\Dorvane': Permission denied)"))
      << r.out;
  EXPECT_TRUE(Has(CheckSurface(root / "mine.dxf", root / "mine.csv"), "surface none"));
  EXPECT_EQ(ReadFile(install / "resdvn"), oldResult);

  // The installation folder is the user's, but its first exchange folder holds another user's
  // result of other points.
  ASSERT_EQ(::chown(install.c_str(), kNobody, kNobody), 0);
  fs::create_directories(install / "exchange-1");
  std::ofstream(install / "exchange-1" / "resdvn") << oldResult;
  ASSERT_EQ(::chmod((install / "exchange-1").c_str(), 0755), 0);
  r = AsNobody("export mine.csv --range B:D --tin all --labels none");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Cannot calculate triangulation (The exchange folder 'C:\\Program Files\\Dorvane\\exchange-1' "
                         "holds 'resdvn' of an earlier run, which cannot be removed: Permission denied)"))
      << r.out;
  EXPECT_TRUE(Has(CheckSurface(root / "mine.dxf", root / "mine.csv"), "surface none"));
  EXPECT_EQ(ReadFile(install / "exchange-1" / "resdvn"), oldResult);
}

// A registry the user may not write: the export says once why the settings it was given could
// not be saved, and goes on with them.
TEST_F(RunsApart, SettingsThatCannotBeSavedAreToldOnceAndTheRunGoesOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to set up a folder another user may not write";
  const std::vector<Pt> pts = Terrain(30, 9);
  Csv("p.csv", pts);
  GiveToNobody({home / "registry", home / "registry" / "HKEY_CURRENT_USER.reg",
                home / "registry" / "HKEY_CURRENT_USER.reg.lock"});
  const Result r = AsNobody("export p.csv --range B:D --scale 2 --size 0.5 --labels ids");
  EXPECT_EQ(r.status, 1) << r.out;
  // Shown once in the run, and repeated once in the command's closing lines.
  const std::string told = "[message] Dorvane | exclamation | The settings could not be saved: Cannot ";
  const auto first = r.out.find(told);
  EXPECT_NE(first, std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(told, first + 1), std::string::npos) << "told once: " << r.out;
  EXPECT_TRUE(Has(r.out, (home / "registry").string())) << r.out;
  EXPECT_TRUE(Has(r.out, "Permission denied")) << r.out;
  EXPECT_TRUE(Has(r.out, "Drawing written")) << r.out;
  char scaled[64];
  std::snprintf(scaled, sizeof scaled, "point %.10g %.10g", pts[0].x * 2, pts[0].y * 2);
  EXPECT_TRUE(Has(Check(root / "p.dxf", "--points 1"), scaled)) << "the scale given was used";
}

// An export killed while the program works: the program ends with it, and an export started at
// once afterwards draws its own surface; what the killed run left goes with that export.
// /proc/PID/stat, read with the system's own calls: a process that ends while it is read gives an
// empty text, not the exception the standard streams throw for that read error.
std::string ProcStat(const std::string& pid) {
  std::string text;
  const int fd = ::open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buf[1024];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fd);
  return text;
}

TEST_F(RunsApart, AKilledExportLeavesNothingThatBreaksTheNext) {
  // A grid of 9680 points keeps the program busy long enough to be caught at work.
  std::vector<Pt> grid;
  for (int i = 0; i < 22 * 22 * 20; ++i) grid.push_back({"", double(i % 22), double(i / 22 % 22), double(i / 484), ""});
  Csv("grid.csv", grid);
  Csv("next.csv", Terrain(3000, 77));
  pid_t engine = 0;
  for (int attempt = 0; attempt < 5 && engine == 0; ++attempt) {
    const pid_t host = ::fork();
    if (host == 0) {
      const std::string line = "cd '" + root.string() + "' && exec env DORVANE_HOME='" + home.string() + "' '" +
                               Program().string() +
                               "' export grid.csv --range B:D --tin all --labels none --drawing grid.dxf "
                               "< /dev/null > /dev/null 2>&1";
      ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // Watch for the program, a child of the export, and kill the export while it works.
    for (;;) {
      if (::waitpid(host, nullptr, WNOHANG) == host) break;   // finished before it was caught
      std::error_code walk;
      for (fs::directory_iterator it("/proc", walk), end; !walk && it != end; it.increment(walk)) {
        const fs::directory_entry& e = *it;
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string text = ProcStat(name);
        const auto close = text.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        std::error_code ec;
        if (parent == host && fs::read_symlink(e.path() / "exe", ec).filename() == "dorvane.exe") {
          engine = std::stoi(name);
          break;
        }
      }
      if (engine != 0) {
        ::kill(host, SIGKILL);
        ::waitpid(host, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  if (engine == 0) GTEST_SKIP() << "the program finished each time before it could be caught at work";

  // The program ends with its caller (a zombie of another parent counts as ended).
  bool ended = false;
  for (int i = 0; i < 6000 && !ended; ++i) {
    const std::string text = ProcStat(std::to_string(engine));
    const auto close = text.rfind(')');
    ended = close == std::string::npos || text[close + 2] == 'Z';
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended) << "the program of the killed export still runs";

  const Result r = Host("export next.csv --range B:D --tin all --labels none");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(CheckSurface(root / "next.dxf", root / "next.csv"), "surface ok"));
  EXPECT_TRUE(InstallClean()) << "what the killed run left in its exchange folder is gone";
}

// Two exports into one drawing at the same moment: each either adds its points, or is refused
// naming the drawing and the run that has it open; the drawing never loses an export that said it
// drew.
TEST_F(RunsApart, TwoExportsIntoOneDrawingKeepBothOrRefuseOne) {
  Csv("a.csv", Terrain(250, 1));
  Csv("b.csv", Terrain(250, 2));
  ASSERT_EQ(Host("export a.csv --range B:D --drawing site.dxf --no-layers --labels none").status, 0);
  int drawn = 1;
  for (int round = 0; round < 3; ++round) {
    const std::vector<Result> results = Together({"export a.csv --range B:D --drawing site.dxf --no-layers --labels none",
                                                  "export b.csv --range B:D --drawing site.dxf --no-layers --labels none"});
    for (const Result& r : results) {
      if (r.status == 0) {
        EXPECT_TRUE(Has(r.out, "Drawing updated: " + (root / "site.dxf").string())) << r.out;
        ++drawn;
      } else {
        EXPECT_TRUE(Has(r.out, "dorvane-rori export: Cannot save the drawing '" + (root / "site.dxf").string() +
                                   "': it is open in another run of Dorvane Rori (dorvane-rori export, process "))
            << r.out;
        EXPECT_TRUE(Has(r.out, "; nothing was drawn")) << r.out;
      }
    }
  }
  EXPECT_TRUE(Has(Check(root / "site.dxf"), "entities POINT 0 " + std::to_string(250 * drawn) + "\n"))
      << Check(root / "site.dxf") << drawn;
  EXPECT_FALSE(fs::exists(root / ".site.dxf.dorvane-lock"));
}

// Two text imports into one workbook at the same moment: each sheet ends up in the workbook, or,
// when the other run had it open, in a workbook of its own beside it, and the run says so.
TEST_F(RunsApart, TwoImportsIntoOneWorkbookKeepBoth) {
  ASSERT_EQ(Shell("/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); wb.active.title = 'Data'; "
                  "wb.save('" + (root / "book.xlsx").string() + "')\"")
                .status,
            0);
  std::ofstream a(root / "a.txt"), b(root / "b.txt");
  a << "ID X Y Z\n";
  b << "ID X Y Z\n";
  for (int i = 1; i <= 2000; ++i) {
    a << 'A' << i << ' ' << i << " 2 3\n";
    b << 'B' << i << " 4 " << i << " 6\n";
  }
  a.close();
  b.close();
  std::ofstream(root / "a.script") << "click hovFile\nanswer file " << (root / "a.txt").string() << "\nclose\n";
  std::ofstream(root / "b.script") << "click hovFile\nanswer file " << (root / "b.txt").string() << "\nclose\n";
  const std::vector<Result> results = Together({"run book.xlsx --script a.script", "run book.xlsx --script b.script"});
  int inPlace = 0;
  for (const Result& r : results) {
    if (r.status == 0) {
      EXPECT_TRUE(Has(r.out, "Saved the workbook " + (root / "book.xlsx").string() + "\n")) << r.out;
      ++inPlace;
    } else {
      EXPECT_TRUE(Has(r.out, "dorvane-rori run: Cannot save the workbook '" + (root / "book.xlsx").string() + "': "))
          << r.out;
      EXPECT_TRUE(Has(r.out, "; this run's changes were saved as '" + (root / "book (Dorvane).xlsx").string() +
                                 "' instead"))
          << r.out;
    }
  }
  EXPECT_GE(inPlace, 1);
  // Every imported sheet is somewhere: the first IDs of both imports, in the workbook or beside it.
  const std::string list =
      "import glob, openpyxl\n"
      "for f in sorted(glob.glob('" + root.string() + "/book*.xlsx')):\n"
      "    wb = openpyxl.load_workbook(f)\n"
      "    for ws in wb.worksheets[1:]: print(ws['A2'].value)\n";
  std::ofstream(root / "list.py") << list;
  const std::string ids = Shell("/usr/bin/python3 '" + (root / "list.py").string() + "'").out;
  EXPECT_TRUE(Has(ids, "A1\n")) << ids;
  EXPECT_TRUE(Has(ids, "B1\n")) << ids;
}

// Relative paths given with a triangulation: the workbook and the drawing are saved where the
// user is, never in the installation folder.
TEST_F(RunsApart, RelativePathsWithATriangulationStayWhereTheUserIs) {
  const std::vector<Pt> pts = Terrain(300, 11);
  std::string text = "ID X Y Z Description\n";
  std::ostringstream t;
  t.precision(15);
  for (const auto& p : pts) t << p.id << " " << p.x << " " << p.y << " " << p.z << "\n";
  std::ofstream(root / "pts.txt") << text << t.str();
  Csv("site.csv", Terrain(20, 12));
  std::ofstream(root / "S") << "click hovFile\nanswer file pts.txt\nclick hovGlobe\nmenu mnuAll\nclick hovExport\n";
  Result r = Host("run site.csv --drawing site.dxf --script S");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Saved the workbook as " + (root / "site.xlsx").string())) << r.out;
  EXPECT_TRUE(Has(r.out, "Saved the drawing " + (root / "site.dxf").string())) << r.out;
  EXPECT_TRUE(fs::exists(root / "site.xlsx"));
  EXPECT_TRUE(Has(Check(root / "site.dxf"), "mesh ")) << r.out;
  // Again from the .xlsx it made, in place.
  r = Host("run site.xlsx --drawing site.dxf --script S");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Saved the workbook " + (root / "site.xlsx").string() + "\n")) << r.out;
  for (const char* name : {"site.xlsx", "site.dxf", "site.csv"}) EXPECT_FALSE(fs::exists(install / name)) << name;
  EXPECT_TRUE(InstallClean());
}

// A program that never ends is stopped after its time (a few seconds for a few points), and the
// export says it took too long.
TEST_F(RunsApart, AProgramThatHangsIsStoppedAndSaidToTakeTooLong) {
  InstallEngine("#!/bin/sh\nexec sleep 600\n");
  Csv("few.csv", Terrain(50, 4));
  const Result r = Host("export few.csv --range B:D --tin all --labels none");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_TRUE(Has(r.out, "Dorvane | exclamation | Cannot calculate triangulation (the triangulation program took too "
                         "long: it was stopped after 5.1 s for 50 points)"))
      << r.out;
  EXPECT_TRUE(Has(r.out, "Drawing written")) << r.out;
  EXPECT_TRUE(InstallClean());
}

// A drawing that is a pipe (standard output given as /dev/stdout) is refused before anything is
// drawn, instead of waiting for ever.
TEST_F(RunsApart, ADrawingThatIsAPipeIsRefused) {
  Csv("p.csv", Terrain(20, 8));
  const Result r = Shell("cd '" + root.string() + "' && DORVANE_HOME='" + home.string() + "' timeout 300 '" +
                         Program().string() + "' export p.csv --range B:D --drawing /dev/stdout < /dev/null 2>&1 | cat");
  EXPECT_TRUE(Has(r.out, "dorvane-rori export: Cannot save the drawing '/dev/stdout': it is not an ordinary file but "
                         "a pipe; nothing was drawn"))
      << r.out;
}

}  // namespace
