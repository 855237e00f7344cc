// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/text_codes.h"

#include <cctype>

namespace dvq::drawing {

namespace {

void AppendUtf8(std::string& out, unsigned c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// A control character written in caret notation: ^J for line feed (10), ^I for tab, ^@ to ^_
// for 0 to 31; "^ " is the caret itself. -1 when `c` after a caret makes no such pair.
int Caret(char c) {
  if (c == ' ') return '^';
  if (c >= '@' && c <= '_') return c - '@';
  return -1;
}

// The %% codes of texts: caret pairs are already resolved.
std::string PercentCodes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s.compare(i, 2, "%%") != 0 || i + 2 >= s.size()) {
      out += s[i++];
      continue;
    }
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i + 2])));
    if (c == 'd') {
      AppendUtf8(out, 0x00B0);
    } else if (c == 'p') {
      AppendUtf8(out, 0x00B1);
    } else if (c == 'c') {
      AppendUtf8(out, 0x2300);
    } else if (c == '%') {
      out += '%';
    } else if (c == 'u' || c == 'o' || c == 'k') {
      // switches of underline, overline, strike-through: not shown
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      unsigned code = 0;
      size_t k = i + 2;
      for (; k < s.size() && k < i + 5 && std::isdigit(static_cast<unsigned char>(s[k])); ++k)
        code = code * 10 + static_cast<unsigned>(s[k] - '0');
      if (code >= 32) AppendUtf8(out, code);
      i = k;
      continue;
    } else {
      out += "%%";   // not a code: keep as written
      i += 2;
      continue;
    }
    i += 3;
  }
  return out;
}

}  // namespace

std::string PlainText(std::string_view s) {
  // A text is one line: the control characters of caret pairs show as blanks.
  std::string plain;
  plain.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const int c = s[i] == '^' && i + 1 < s.size() ? Caret(s[i + 1]) : -1;
    if (c < 0) {
      plain += s[i];
      continue;
    }
    plain += c == '^' ? '^' : ' ';
    ++i;
  }
  return PercentCodes(plain);
}

std::vector<std::string> MTextLines(std::string_view s) {
  std::vector<std::string> lines(1);
  auto skip_to_semicolon = [&](size_t& i) {
    size_t end = s.find(';', i);
    i = end == std::string_view::npos ? s.size() : end + 1;
  };
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    if (c == '{' || c == '}') {
      ++i;
      continue;
    }
    if (c == '\n') {
      lines.emplace_back();
      ++i;
      continue;
    }
    if (c == '\r') {
      ++i;
      continue;
    }
    // Caret pairs: ^J a new line, ^I a tab (to the next stop of four characters), ^M nothing,
    // other control characters a blank, "^ " the caret.
    if (c == '^' && i + 1 < s.size() && Caret(s[i + 1]) >= 0) {
      const int control = Caret(s[i + 1]);
      i += 2;
      if (control == '\n') {
        lines.emplace_back();
      } else if (control == '\t') {
        do lines.back() += ' ';
        while (lines.back().size() % 4 != 0);
      } else if (control != '\r') {
        lines.back() += control == '^' ? '^' : ' ';
      }
      continue;
    }
    if (c != '\\' || i + 1 >= s.size()) {
      lines.back() += c;
      ++i;
      continue;
    }
    char code = s[i + 1];
    i += 2;
    switch (code) {
      case 'P': lines.emplace_back(); break;
      case 'N': lines.emplace_back(); break;   // column break: shown as a new line
      case '~': AppendUtf8(lines.back(), 0x00A0); break;
      case '\\': case '{': case '}': lines.back() += code; break;
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
      case 'S': {   // stacked text up to ';': numerator and denominator side by side
        size_t end = s.find(';', i);
        std::string_view stack = s.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        for (char ch : stack) lines.back() += (ch == '^' || ch == '#') ? '/' : ch;
        i = end == std::string_view::npos ? s.size() : end + 1;
        break;
      }
      case 'f': case 'F': case 'H': case 'h': case 'C': case 'c': case 'A': case 'a': case 'T':
      case 't': case 'Q': case 'q': case 'W': case 'w': case 'p': case 'X': case 'x':
        skip_to_semicolon(i);
        break;
      default:   // an unknown escape: keep both characters
        lines.back() += '\\';
        lines.back() += code;
        break;
    }
  }
  for (auto& line : lines) line = PercentCodes(line);
  return lines;
}

}  // namespace dvq::drawing
