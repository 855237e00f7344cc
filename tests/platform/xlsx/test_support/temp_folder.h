// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the spreadsheet suites: a scratch folder per test, whole-file reads and writes,
// and the independent reader (/usr/bin/python3 with openpyxl).
#include <filesystem>
#include <string>

#include "read_file.h"

namespace dvtest {

class TempFolder {
 public:
  TempFolder();    // a new empty folder
  ~TempFolder();   // removes it with everything in it
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

void WriteFile(const std::string& path, const std::string& content);

// True when /usr/bin/python3 can import openpyxl.
bool HaveOpenpyxl();
// Runs /usr/bin/python3 on `script` with `args`; returns its standard output, or throws
// std::runtime_error with its error output when it fails.
std::string RunPython(const TempFolder& scratch, const std::string& script, const std::string& args);

}  // namespace dvtest
