// SPDX-License-Identifier: GPL-3.0-or-later
#include "xml_text.h"

namespace dvt::detail {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

bool AllowedInXml(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Length of the UTF-8 sequence starting at s[i] and its code point, or 0 when it is not one
// (a stray continuation byte, a truncated or overlong sequence).
std::size_t Decode(std::string_view s, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  return c < min ? 0 : len;
}

}  // namespace

std::string XmlSafeText(std::string_view text, bool& changed) {
  std::string out;
  out.reserve(text.size());
  changed = false;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const std::size_t len = Decode(text, i, c);
    if (len == 0 || !AllowedInXml(c)) {
      out += kReplacement;
      changed = true;
      i += len == 0 ? 1 : len;
    } else {
      out.append(text.substr(i, len));
      i += len;
    }
  }
  return out;
}

}  // namespace dvt::detail
