// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How texts appear in the scripted view's one-line output: line breaks (CR LF, a lone CR or a
// lone LF) become the two characters \n, so that every message, label and listing stays on one
// line, and bytes that are no UTF-8 (a name in a drawing's code page) become U+FFFD, so that
// the terminal gets UTF-8 only.
#include <string>

#include "core/utf8.h"

namespace dvp::ui::detail {

inline std::string OneLine(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r') {
      out += "\\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
  return ValidUtf8(out);
}

}  // namespace dvp::ui::detail
