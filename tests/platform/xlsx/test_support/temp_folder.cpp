// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support/temp_folder.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace dvtest {

TempFolder::TempFolder() {
  static std::atomic<int> counter{0};
  // The process id and a per-process counter keep the folders of parallel test processes, and of
  // several TempFolders in one process, apart.
  dir_ = std::filesystem::temp_directory_path() /
         ("dv-xlsx-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Clears whatever an earlier process with the same id left under that name, so the folder starts
  // empty.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(dir_, ec);
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

bool HaveOpenpyxl() {
  static const bool have = std::system("/usr/bin/python3 -c 'import openpyxl' >/dev/null 2>&1") == 0;
  return have;
}

std::string RunPython(const TempFolder& scratch, const std::string& script, const std::string& args) {
  std::string py = scratch.Path("script.py"), out = scratch.Path("script.out"), err = scratch.Path("script.err");
  WriteFile(py, script);
  // Only the script and output paths are quoted here; callers quote their own args, as the suites
  // do with file paths.
  std::string cmd = "/usr/bin/python3 '" + py + "' " + args + " >'" + out + "' 2>'" + err + "'";
  if (std::system(cmd.c_str()) != 0) throw std::runtime_error("python failed: " + ReadFile(err));
  return ReadFile(out);
}

}  // namespace dvtest
