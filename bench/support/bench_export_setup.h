// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the benchmarks of the export in this process set up: a scratch per-user folder with the
// triangulation program installed, the survey workbook, and the user's clicks of the export.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace dvbench {

// The clicks of an export of all points with ID and Z labels and all faces of the triangulation,
// the coordinates picked as the range B:D.
inline const std::vector<std::string> kExportClicks = {
    "click hovGlobe", "menu mnuAll",      "click hovPText", "click chkCoords(0)", "click chkCoords(2)",
    "click hovOK2",   "answer range B:D", "click hovSet",   "click hovExport"};

// Makes `root` the per-user folder (DORVANE_HOME) with the program `engine` installed in it, and
// writes a survey workbook of `points` points there with the sources' samples/make_survey.py.
// Returns the workbook's path, or an empty path (after a message) when it cannot be written.
inline std::filesystem::path PrepareExportHome(const std::filesystem::path& root, const char* engine,
                                               const char* source, int points) {
  namespace fs = std::filesystem;
  fs::create_directories(root);
  ::setenv("DORVANE_HOME", root.c_str(), 1);
  const fs::path install = root / "drive_c" / "program files" / "Dorvane";
  fs::create_directories(install);
  fs::copy_file(engine, install / "dorvane.exe", fs::copy_options::overwrite_existing);
  const fs::path book = root / "survey.xlsx";
  const std::string gen = "/usr/bin/python3 '" + std::string(source) + "/samples/make_survey.py' '" + book.string() +
                          "' " + std::to_string(points) + " > /dev/null";
  if (std::system(gen.c_str()) != 0) {
    std::cerr << "cannot write the workbook (needs python3-openpyxl)\n";
    return {};
  }
  return book;
}

}  // namespace dvbench
