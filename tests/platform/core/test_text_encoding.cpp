// SPDX-License-Identifier: GPL-3.0-or-later
// Text files in the encodings users hand over, decoded to UTF-8, or refused with the place.
#include <gtest/gtest.h>

#include "dvp/error.h"
#include "dvp/text_encoding.h"

namespace {

TEST(TextEncoding, DecodesWhatUsersHandOver) {
  struct Case {
    std::string bytes, text, encoding;
    std::size_t foreignLine;
  } cases[] = {
      {"P1 1 2 3 caf\xC3\xA9\n", "P1 1 2 3 caf\xC3\xA9\n", "UTF-8", 0},
      {"\xEF\xBB\xBFP1 \xEF\xBF\xBD", "P1 \xEF\xBF\xBD", "UTF-8", 0},   // a U+FFFD written in the file stays
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", "UTF-8", 0},      // only the first mark goes
      {"", "", "UTF-8", 0},
      {"A\r\nB\rcaf\xE9\n\x80\x9F\xFF", "A\r\nB\rcaf\xC3\xA9\n\xE2\x82\xAC\xC5\xB8\xC3\xBF", "Windows-1252", 3},
      {"\xC3", "\xC3\x83", "Windows-1252", 1},                         // a sequence cut off
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC", "Windows-1252", 1},   // a surrogate is no UTF-8
      {std::string("\xFF\xFE" "A\0\xE9\0", 6), "A\xC3\xA9", "UTF-16LE", 0},
      {std::string("\xFE\xFF\0A\0\xE9", 6), "A\xC3\xA9", "UTF-16BE", 0},
  };
  for (const Case& c : cases) {
    dvp::DecodedText d = dvp::DecodeText(c.bytes);
    EXPECT_EQ(d.text, c.text) << c.bytes;
    EXPECT_EQ(d.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(d.foreignLine, c.foreignLine) << c.bytes;
  }
}

TEST(TextEncoding, RefusesBytesOfNoEncodingWithTheirLine) {
  struct Case {
    std::string bytes, why;
  } cases[] = {
      {"ok\r\nok\n\x81", "line 3 holds the byte 81, which is a character neither in UTF-8 nor in Windows-1252"},
      {"\xEF\xBB\xBF" "a\n\xE9", "line 2 holds the byte E9, which is no UTF-8, though the file starts with the UTF-8 "
                                  "byte-order mark"},
      {std::string("\xFF\xFE" "A\0\x00\xDC", 6), "the file starts as UTF-16 text but is not valid UTF-16 at byte 4"},
  };
  for (const Case& c : cases) {
    try {
      dvp::DecodeText(c.bytes);
      ADD_FAILURE() << "decoded: " << c.bytes;
    } catch (const dvp::PlatformError& e) {
      EXPECT_EQ(e.description(), c.why);
    }
  }
}

}  // namespace
