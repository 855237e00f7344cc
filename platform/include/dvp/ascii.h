// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Case folding of the ASCII letters only, whatever the process locale: file extensions, keywords
// and names compared without regard to case. Other bytes (those of UTF-8 sequences) stay as they are.
#include <string>
#include <string_view>

namespace dvp {

inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

inline std::string AsciiUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace dvp
