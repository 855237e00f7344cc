// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The uninstall log: one line per step, its text and its status. Without an open file (the
// spreadsheet application could not be reached, or its folder is not writable) lines go nowhere.
#include <fstream>
#include <string>

namespace dv {

class UninstallLog {
 public:
  // Opens (creates or overwrites) the file; false when it cannot be opened.
  bool Open(const std::string& path);
  bool IsOpen() const { return out_.is_open(); }
  void Write(const std::string& text, const std::string& status);
  void Close();

 private:
  std::ofstream out_;
};

}  // namespace dv
