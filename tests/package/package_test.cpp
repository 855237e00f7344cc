// SPDX-License-Identifier: GPL-3.0-or-later
// The package as a user gets it: cpack makes it from this build, dpkg-deb unpacks it into a
// scratch root, and the program installed there runs from a folder of its own with a fresh
// per-user folder: --version, the export of the bundled sample, the per-user folder prepared on
// first use. Nothing installed may name the build or source tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "dv/product.h"
#include "read_file.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using dvtest::ReadFile;
using dvtest::RunCommand;

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bin = std::getenv("DV_BINARY_DIR");
    src = std::getenv("DV_SOURCE_DIR");
    scratch = fs::temp_directory_path() / ("dv-package-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    fs::create_directories(scratch / "out");
    // The package of this build, made where it disturbs nothing (the build's own stays).
    made = RunCommand("cd '" + bin.string() + "' && cpack -G DEB -B '" + (scratch / "out").string() +
                      "' 2>&1");
    const std::string arch = Trimmed(RunCommand("dpkg --print-architecture").out);
    deb = scratch / "out" / (std::string("dorvane-rori_") + dv::product::kVersion + "_" + arch + ".deb");
    root = scratch / "root";
    RunCommand("dpkg-deb -x '" + deb.string() + "' '" + root.string() + "' 2>&1");
  }
  static void TearDownTestSuite() { fs::remove_all(scratch); }

  void SetUp() override {
    ASSERT_EQ(made.status, 0) << made.out;
    ASSERT_TRUE(fs::is_regular_file(deb)) << made.out;
    ASSERT_TRUE(fs::is_regular_file(root / "usr/bin/dorvane-rori"));
  }

  // The installed program, run in `work` with a user of its own: no variable of the build, no
  // display.
  static dvtest::CommandResult Installed(const std::string& args, const std::string& env = "") {
    fs::create_directories(scratch / "work");
    return RunCommand("cd '" + (scratch / "work").string() +
                      "' && env -u DISPLAY -u WAYLAND_DISPLAY -u DORVANE_HOME -u XDG_DATA_HOME -u DORVANE_ENGINE "
                      "-u DORVANE_ADDIN -u DORVANE_CALC_EXTENSION -u DORVANE_GUIDE -u LD_LIBRARY_PATH HOME='" +
                      (scratch / "user").string() + "' " + env + " '" + (root / "usr/bin/dorvane-rori").string() +
                      "' " + args + " 2>&1 </dev/null");
  }

  static inline fs::path bin, src, scratch, deb, root;
  static inline dvtest::CommandResult made;
};

TEST_F(Package, HoldsTheProgramItsFilesAndComputedDependencies) {
  for (const char* file :
       {"usr/bin/dorvane-rori", "usr/lib/dorvane-rori/dorvane", "usr/lib/dorvane-rori/Dorvane2004P.so",
        "usr/lib/dorvane-rori/libdvplatform.so", "usr/share/dorvane-rori/dorvane-rori.oxt",
        "usr/share/applications/dorvane-rori.desktop", "usr/share/icons/hicolor/48x48/apps/dorvane-rori.png",
        "usr/share/icons/hicolor/256x256/apps/dorvane-rori.png", "usr/share/man/man1/dorvane-rori.1.gz",
        "usr/share/doc/dorvane-rori/guide/index.html", "usr/share/doc/dorvane-rori/copyright",
        "usr/share/doc/dorvane-rori/changelog.gz", "usr/share/doc/dorvane-rori/examples/survey.xlsx"})
    EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
  EXPECT_TRUE(fs::is_directory(root / "usr/share/doc/dorvane-rori/screenshots"));

  // Dependencies found by dpkg-shlibdeps, and the office as a recommendation.
  const std::string depends = RunCommand("dpkg-deb -f '" + deb.string() + "' Depends").out;
  for (const char* p : {"libqt6widgets6", "libuno-cppu3", "libzip4", "libpugixml1v5", "libxlsxwriter4", "libc6"})
    EXPECT_NE(depends.find(p), std::string::npos) << p << " in " << depends;
  const std::string recommends = RunCommand("dpkg-deb -f '" + deb.string() + "' Recommends").out;
  EXPECT_NE(recommends.find("libreoffice-calc"), std::string::npos) << recommends;
  EXPECT_EQ(Trimmed(RunCommand("dpkg-deb -f '" + deb.string() + "' Version").out), dv::product::kVersion);

  // The desktop entry starts the program by name, with the icon of the theme.
  const std::string entry = ReadFile(root / "usr/share/applications/dorvane-rori.desktop");
  EXPECT_NE(entry.find("\nExec=dorvane-rori gui\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=dorvane-rori\n"), std::string::npos) << entry;

  // Removing the package leaves the users' folders alone: its scripts only refresh the linker's cache.
  const fs::path control = scratch / "control";
  RunCommand("dpkg-deb -e '" + deb.string() + "' '" + control.string() + "'");
  for (const char* script : {"preinst", "postinst", "prerm", "postrm"}) {
    if (!fs::exists(control / script)) continue;
    std::istringstream lines(ReadFile(control / script));
    for (std::string line; std::getline(lines, line);) {
      const auto word = line.find_first_not_of(" \t");
      if (word == std::string::npos || line[word] == '#') continue;
      const std::string w = line.substr(word);
      EXPECT_TRUE(w == "set -e" || w == "ldconfig" || w == "fi" || w.rfind("if [ \"$1\" = ", 0) == 0)
          << script << ": " << line;
    }
  }
}

// Files of the package that name `tree`. Instrumented programs keep the names of the files they
// were compiled from (also generated ones in the build tree), so a sanitized build's programs and
// libraries are left out.
std::string FilesNaming(const fs::path& root, const fs::path& tree) {
  const auto r = RunCommand("grep -r -l -a -F -e '" + tree.string() + "' '" + root.string() + "'");
  std::istringstream files(r.out);
  std::string named;
  for (std::string file; std::getline(files, file);) {
    if (std::getenv("DV_SANITIZED") && ReadFile(file).rfind("\x7f" "ELF", 0) == 0) continue;
    named += file + "\n";
  }
  return named;
}

TEST_F(Package, NothingInstalledNamesTheBuild) {
  EXPECT_EQ(FilesNaming(root, bin), "") << "files naming the build tree " << bin;
  EXPECT_EQ(FilesNaming(root, src.string() + "/"), "") << "files naming the source tree " << src;
}

TEST_F(Package, TheInstalledProgramRunsFromItsOwnPlace) {
  auto r = Installed("--version");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.rfind(std::string("dorvane-rori ") + dv::product::kVersion + "\n", 0), 0u) << r.out;
  // It finds its own guide, beside itself.
  r = Installed("--help");
  EXPECT_NE(r.out.find((root / "usr/share/doc/dorvane-rori/guide/index.html").string()), std::string::npos) << r.out;

  // The bundled sample into a drawing, with a fresh per-user folder prepared on the way.
  const fs::path user = scratch / "fresh";
  const fs::path drawing = scratch / "work" / "survey.dxf";
  r = Installed("export '" + (root / "usr/share/doc/dorvane-rori/examples/survey.xlsx").string() + "' --drawing '" +
                    drawing.string() + "' --range B:D --tin all --labels ids",
                "DORVANE_HOME='" + user.string() + "'");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("prepared the per-user folder for dorvane-rori"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("3000 POINT"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1 POLYFACE"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile(drawing).rfind(std::string("999\r\nDorvane Rori ") + dv::product::kVersion, 0), 0u);

  // The per-user folder uses the installed add-in and engine, and its desktop entry the installed program.
  const std::string registry = ReadFile(user / "registry/HKEY_CURRENT_USER.reg");
  EXPECT_NE(registry.find((root / "usr/lib/dorvane-rori/Dorvane2004P.so").string()), std::string::npos) << registry;
  EXPECT_EQ(ReadFile(user / "drive_c/Program Files/Dorvane/dorvane.exe"),
            ReadFile(root / "usr/lib/dorvane-rori/dorvane"));
  const std::string entry = ReadFile(user / "applications/dorvane-rori.desktop");
  EXPECT_NE(entry.find((root / "usr/bin/dorvane-rori").string()), std::string::npos) << entry;
  EXPECT_EQ(FilesNaming(user, bin), "") << "the per-user folder names the build tree";
}

TEST_F(Package, TheSystemsMenuEntryStandsForTheUsersOwn) {
  // Without a per-user folder of its own, the program's entry is the package's; a stale one of the
  // user's own, which would hide it, goes.
  const fs::path own = scratch / "user" / ".local/share/applications/dorvane-rori.desktop";
  fs::create_directories(own.parent_path());
  std::ofstream(own) << "[Desktop Entry]\nExec=/old/build/host/dorvane-rori gui\n";
  const auto r = Installed("install");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("desktop entry: " + (root / "usr/share/applications/dorvane-rori.desktop").string() +
                       " (installed with the program)"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::is_directory(scratch / "user" / ".local/share/dorvane-rori/registry"));
}

}  // namespace
