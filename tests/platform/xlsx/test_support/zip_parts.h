// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Zip packages for the workbook suites: writing one from named parts, and reading every part
// back with both its content and its compressed bytes as they lie in the file.
#include <map>
#include <string>

namespace dvtest {

// Writes `parts` (name -> content) as a zip archive at `path`, deflated.
void WriteZip(const std::string& path, const std::map<std::string, std::string>& parts);

struct ZipPart {
  std::string content;      // inflated
  std::string compressed;   // the entry's data as stored in the file
};
// Every part of the archive at `path`; throws std::runtime_error when it is no readable archive.
std::map<std::string, ZipPart> ReadZip(const std::string& path);

}  // namespace dvtest
