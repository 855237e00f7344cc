// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// UTF-8: encoding one code point, and reading text that may not be valid UTF-8, for the readers
// that decode escapes and code pages and for what the programs print.
#include <string>
#include <string_view>

namespace dvp {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

inline void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the UTF-8 sequence at s[i], advancing i past it. A byte that starts no
// well-formed sequence (stray continuation bytes, cut-off, overlong or surrogate sequences,
// values above U+10FFFF) gives U+FFFD and advances by that one byte.
inline char32_t NextUtf8(std::string_view s, size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  const int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return kReplacementCharacter;
  }
  char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    const auto n = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((n & 0xC0) != 0x80) {
      ++i;
      return kReplacementCharacter;
    }
    c = (c << 6) | (n & 0x3F);
  }
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[len] || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
    ++i;
    return kReplacementCharacter;
  }
  i += static_cast<size_t>(len);
  return c;
}

// `s` with every byte that is not part of well-formed UTF-8 replaced by U+FFFD.
inline std::string ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) ++i;
  if (i == s.size()) return std::string(s);   // ASCII: as it is
  std::string out(s.substr(0, i));
  while (i < s.size()) AppendUtf8(out, NextUtf8(s, i));
  return out;
}

}  // namespace dvp
