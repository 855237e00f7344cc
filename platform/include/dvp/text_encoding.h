// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text files as users hand them over: UTF-8 (with or without a byte-order mark), UTF-16 with a
// byte-order mark (what Windows editors save as "Unicode"), or, when the bytes are not UTF-8,
// the Windows legacy code page the survey programs write (Windows-1252: "é" as the one byte E9).
#include <cstddef>
#include <string>
#include <string_view>

namespace dvp {

struct DecodedText {
  std::string text;       // UTF-8, without the byte-order mark
  std::string encoding;   // "UTF-8", "UTF-16LE", "UTF-16BE" or "Windows-1252"
  // For a text read as Windows-1252: the first line (1-based) with a byte that is no UTF-8, and
  // that byte, so that the user can be told why.
  std::size_t foreignLine = 0;
  unsigned char foreignByte = 0;
};

// The text of a file's bytes in UTF-8. Throws PlatformError saying where and why when the bytes
// are in none of the encodings above ("line 3 holds the byte 81, which is a character neither
// in UTF-8 nor in Windows-1252").
DecodedText DecodeText(std::string_view bytes);

// The line (1-based) of byte `at` of a text: lines end at CR, LF or CR LF.
std::size_t LineOf(std::string_view bytes, std::size_t at);

// The position of the first byte that is not part of well-formed UTF-8; npos when there is none.
std::size_t FirstNonUtf8(std::string_view bytes);

}  // namespace dvp
