// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding the text files users hand over into UTF-8, with iconv for the code pages.
#include "dvp/text_encoding.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "core/utf8.h"
#include "dvp/error.h"

namespace dvp {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

std::string Hex(unsigned char b) {
  char buf[4];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

// Converts `in` from the iconv encoding `from` to UTF-8. On a byte sequence that does not
// convert, returns false with `failedAt` its offset in `in`.
bool ToUtf8(const char* from, std::string_view in, std::string& out, std::size_t& failedAt) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw PlatformError(std::string("The system cannot convert text from ") + from, errnum::kInvalidCall);
  out.assign(in.size() * 3 + 16, '\0');
  char* inp = const_cast<char*>(in.data());
  std::size_t inLeft = in.size();
  char* outp = out.data();
  std::size_t outLeft = out.size();
  const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
  failedAt = static_cast<std::size_t>(inp - in.data());
  iconv_close(cd);
  out.resize(out.size() - outLeft);
  return ok;
}

}  // namespace

std::size_t LineOf(std::string_view bytes, std::size_t at) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < at && i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) ++line;
  }
  return line;
}

std::size_t FirstNonUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t at = i;
    // U+FFFD written in the file is a character like any other; only a byte NextUtf8 could not
    // read gives U+FFFD while advancing by one.
    if (NextUtf8(bytes, i) == kReplacementCharacter && i == at + 1) return at;
  }
  return std::string_view::npos;
}

DecodedText DecodeText(std::string_view bytes) {
  DecodedText d;
  auto refuse = [](std::string_view body, std::size_t at, const std::string& why) {
    const auto b = static_cast<unsigned char>(body[at]);
    throw PlatformError("line " + std::to_string(LineOf(body, at)) + " holds the byte " + Hex(b) + ", " + why,
                        errnum::kTypeMismatch);
  };
  if (bytes.substr(0, 3) == kUtf8Bom) {
    std::string_view body = bytes.substr(3);
    if (std::size_t at = FirstNonUtf8(body); at != std::string_view::npos)
      refuse(body, at, "which is no UTF-8, though the file starts with the UTF-8 byte-order mark");
    d.text.assign(body);
    d.encoding = "UTF-8";
    return d;
  }
  const bool le = bytes.substr(0, 2) == kUtf16LeBom, be = bytes.substr(0, 2) == kUtf16BeBom;
  if (le || be) {
    std::string_view body = bytes.substr(2);
    std::size_t failedAt = 0;
    if (!ToUtf8(le ? "UTF-16LE" : "UTF-16BE", body, d.text, failedAt))
      throw PlatformError("the file starts as UTF-16 text but is not valid UTF-16 at byte " +
                              std::to_string(failedAt + 2),
                          errnum::kTypeMismatch);
    d.encoding = le ? "UTF-16LE" : "UTF-16BE";
    return d;
  }
  const std::size_t foreign = FirstNonUtf8(bytes);
  if (foreign == std::string_view::npos) {
    d.text.assign(bytes);
    d.encoding = "UTF-8";
    return d;
  }
  // Not UTF-8: the legacy code page of the survey programs.
  std::size_t failedAt = 0;
  if (!ToUtf8("WINDOWS-1252", bytes, d.text, failedAt))
    refuse(bytes, failedAt, "which is a character neither in UTF-8 nor in Windows-1252");
  d.encoding = "Windows-1252";
  d.foreignLine = LineOf(bytes, foreign);
  d.foreignByte = static_cast<unsigned char>(bytes[foreign]);
  return d;
}

}  // namespace dvp
