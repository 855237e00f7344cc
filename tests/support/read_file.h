// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file's bytes for a test to look at (empty when it cannot be read).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dvtest {

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace dvtest
