// SPDX-License-Identifier: GPL-3.0-or-later
// Part names, cell-text escapes and the faithful writing of parsed parts.
#include "xlsx/xml_nodes.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <vector>

#include "core/utf8.h"

namespace dvp::xl {

// A target that starts with a slash is taken from the package root, any other from the folder; "."
// and empty segments are dropped and ".." removes the segment before it, or nothing at the top, so
// "xl/" with "../../a.xml" gives "a.xml".
std::string ResolvePartName(const std::string& folder, const std::string& target) {
  std::string full = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    std::string seg = full.substr(start, end - start);
    if (seg == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!seg.empty() && seg != ".") {
      parts.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string FolderOf(const std::string& part) {
  std::size_t slash = part.rfind('/');
  return slash == std::string::npos ? "" : part.substr(0, slash + 1);
}

// "xl/workbook.xml" gives "xl/" + "_rels/" + "workbook.xml" + ".rels"; a name with no slash uses
// the whole name after "_rels/".
std::string RelationshipsPartOf(const std::string& part) {
  std::size_t slash = part.rfind('/');
  return FolderOf(part) + "_rels/" + part.substr(slash == std::string::npos ? 0 : slash + 1) + ".rels";
}

namespace {

// Length of the UTF-8 sequence at s[i], 0 when the bytes there are no valid sequence.
std::size_t Utf8Length(const std::string& s, std::size_t i, char32_t& cp) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  static const char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, surrogates and values past U+10FFFF give 0: the bytes C0 80 decode to 0, below
  // the least 0x80 for two bytes, so they are refused.
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool IsLiteralEscape(const std::string& t, std::size_t i) {
  auto hex = [&](std::size_t k) { return std::isxdigit(static_cast<unsigned char>(t[k])) != 0; };
  return t[i] == '_' && i + 6 < t.size() && t[i + 1] == 'x' && hex(i + 2) && hex(i + 3) && hex(i + 4) &&
         hex(i + 5) && t[i + 6] == '_';
}

}  // namespace

std::string EncodeEscapes(const std::string& t) {
  std::string out;
  out.reserve(t.size() + 8);
  for (std::size_t i = 0; i < t.size();) {
    char32_t cp = 0;
    std::size_t len = Utf8Length(t, i, cp);
    // Only the one bad byte becomes U+FFFD, so the next byte is tried as a fresh start.
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    // Only the underscore is escaped: "_x0041_" becomes "_x005F" + "_x0041_", which DecodeEscapes
    // reads back as "_" and then the literal "x0041_".
    if (IsLiteralEscape(t, i)) out += "_x005F";
    // Tab and line feed stay as they are; any other code point below 0x20 and U+FFFE, U+FFFF
    // become "_xHHHH_", so a carriage return gives "_x000D_".
    if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "_x%04X_", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(t, i, len);
    }
    i += len;
  }
  return out;
}

std::string NumberText(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
  // to_chars with no format gives the shortest text that reads back exactly, with a point in any
  // locale: 0.1 + 0.2 gives "0.30000000000000004".
  return ec == std::errc() ? std::string(buf, end) : "0";
}

std::string CellTextXml(const std::string& text) {
  std::string out;
  // Quotes are left as they are, so the result is for element text, not for attribute values.
  for (char ch : EncodeEscapes(text)) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string DecodeEscapes(const std::string& s) {
  if (s.find("_x") == std::string::npos) return s;
  auto hexAt = [&](std::size_t i, unsigned& u) {
    if (i + 7 > s.size() || s[i] != '_' || s[i + 1] != 'x' || s[i + 6] != '_') return false;
    auto [p, ec] = std::from_chars(s.data() + i + 2, s.data() + i + 6, u, 16);
    return ec == std::errc() && p == s.data() + i + 6;
  };
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    unsigned u = 0;
    if (!hexAt(i, u)) {
      out += s[i++];
      continue;
    }
    i += 7;
    unsigned cp = u;
    // A high surrogate joins a following low-surrogate escape into one code point
    // ("_xD83D__xDE00_" gives U+1F600); an unpaired half of either kind becomes U+FFFD.
    if (u >= 0xD800 && u <= 0xDBFF) {
      unsigned lo = 0;
      if (hexAt(i, lo) && lo >= 0xDC00 && lo <= 0xDFFF) {
        cp = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
        i += 7;
      } else {
        cp = 0xFFFD;
      }
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      cp = 0xFFFD;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::string SavePart(const pugi::xml_document& doc) {
  std::ostringstream s;
  doc.save(s, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  return s.str();
}

}  // namespace dvp::xl
