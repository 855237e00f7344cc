// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxf/dxf_codepage.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dxf/dxf_tags.h"

#include "core/utf8.h"

namespace dvp::dxf {

namespace {

// Windows-1252 bytes 0x80..0x9F (0 where the code page leaves them undefined).
constexpr char32_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};


// Converts `in` with iconv; false when the converter is missing or a character does not map.
bool Convert(const std::string& from, const std::string& to, std::string_view in, std::string& out) {
  iconv_t cd = iconv_open(to.c_str(), from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string src(in);
  out.assign(src.size() * 4 + 8, '\0');
  char* inp = src.data();
  size_t inleft = src.size();
  char* outp = out.data();
  size_t outleft = out.size();
  size_t r = iconv(cd, &inp, &inleft, &outp, &outleft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inleft != 0) return false;
  out.resize(out.size() - outleft);
  return true;
}

void AppendEscape(std::string& out, char32_t c) {
  char buf[16];
  if (c >= 0x10000) {   // outside the basic plane: as a UTF-16 surrogate pair
    char32_t v = c - 0x10000;
    AppendEscape(out, 0xD800 + (v >> 10));
    AppendEscape(out, 0xDC00 + (v & 0x3FF));
    return;
  }
  std::snprintf(buf, sizeof buf, "\\U+%04X", static_cast<unsigned>(c));
  out += buf;
}

// The code unit of a \U+XXXX escape at s[i], or -1 when there is none.
long EscapeAt(const std::string& s, size_t i) {
  if (s.compare(i, 3, "\\U+") != 0 || i + 7 > s.size()) return -1;
  long c = 0;
  for (size_t k = i + 3; k < i + 7; ++k) {
    int d = HexDigit(s[k]);
    if (d < 0) return -1;
    c = c * 16 + d;
  }
  return c;
}

// Replaces \U+XXXX escapes by the characters they stand for; a surrogate that is not half of a
// pair stands for no character and becomes U+FFFD.
std::string ResolveEscapes(const std::string& s) {
  if (s.find("\\U+") == std::string::npos) return s;
  std::string out;
  for (size_t i = 0; i < s.size();) {
    const long c = EscapeAt(s, i);
    if (c < 0) {
      out += s[i++];
      continue;
    }
    i += 7;
    if (c >= 0xD800 && c < 0xDC00) {
      const long lo = EscapeAt(s, i);
      if (lo >= 0xDC00 && lo < 0xE000) {
        AppendUtf8(out, static_cast<char32_t>(0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00)));
        i += 7;
        continue;
      }
    }
    AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? kReplacementCharacter : static_cast<char32_t>(c));
  }
  return out;
}

}  // namespace

TextCodec::TextCodec(std::string_view version, std::string_view codepage) {
  unicode_ = Trim(version) >= std::string_view("AC1021");
  std::string_view cp = Trim(codepage);
  std::string digits;
  for (char c : cp)
    if (c >= '0' && c <= '9') digits += c;
  iconv_name_ = digits.empty() ? "CP1252" : "CP" + digits;
}

std::string TextCodec::Encode(std::string_view utf8) const {
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii || unicode_) return std::string(utf8);
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    char32_t c = NextUtf8(utf8, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    std::string bytes;
    if (c != 0xFFFD && Convert("UTF-8", iconv_name_, utf8.substr(start, i - start), bytes)) {
      out += bytes;
    } else if (c != 0xFFFD && iconv_name_ == "CP1252" && c < 0x100 && !(c >= 0x80 && c < 0xA0)) {
      out += static_cast<char>(c);   // Latin-1 range without a converter
    } else {
      AppendEscape(out, c);
    }
  }
  return out;
}

std::string TextCodec::Decode(std::string_view raw) const {
  bool ascii = true;
  for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return ResolveEscapes(std::string(raw));
  if (unicode_) return ResolveEscapes(ValidUtf8(raw));
  std::string out;
  if (!Convert(iconv_name_, "UTF-8", raw, out)) {
    out.clear();   // no converter or unmapped bytes: read as Windows-1252
    for (char ch : raw) {
      unsigned char b = static_cast<unsigned char>(ch);
      char32_t c = b;
      if (b >= 0x80 && b < 0xA0) c = kCp1252High[b - 0x80] ? kCp1252High[b - 0x80] : 0xFFFD;
      AppendUtf8(out, c);
    }
  }
  return ResolveEscapes(out);
}

}  // namespace dvp::dxf
