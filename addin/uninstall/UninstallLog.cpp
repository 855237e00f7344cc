// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstall log file.
#include "uninstall/UninstallLog.h"

#include "dvp/files.h"
#include "export/Statement.h"

namespace dv {

bool UninstallLog::Open(const std::string& path) {
  std::string native;
  if (!TryStatement([&] { native = dvp::fs::NativePath(path).string(); }).empty()) return false;
  out_.open(native, std::ios::binary | std::ios::trunc);
  return out_.is_open();
}

void UninstallLog::Write(const std::string& text, const std::string& status) {
  if (!out_.is_open()) return;
  // Text and status in two columns, the status at column 45 or one blank after a longer text.
  std::string line = text;
  line.append(line.size() < 44 ? 44 - line.size() : 1, ' ');
  out_ << line << status << "\r\n";
  out_.flush();
}

void UninstallLog::Close() {
  if (out_.is_open()) out_.close();
}

}  // namespace dv
