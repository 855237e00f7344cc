// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Text encoding of drawings: drawings before AC1021 store text in their code page
// ($DWGCODEPAGE such as ANSI_1252) with \U+XXXX escapes for characters outside it; AC1021 and
// later store UTF-8. The platform's own strings are UTF-8.
#include <string>
#include <string_view>

namespace dvp::dxf {

class TextCodec {
 public:
  // version: $ACADVER ("AC1018"); codepage: $DWGCODEPAGE ("ANSI_1252"; empty means ANSI_1252).
  TextCodec(std::string_view version, std::string_view codepage);
  std::string Encode(std::string_view utf8) const;    // UTF-8 -> file bytes
  std::string Decode(std::string_view raw) const;     // file bytes -> UTF-8
  bool unicode() const { return unicode_; }

 private:
  bool unicode_ = false;
  std::string iconv_name_;   // "CP1252"
};

}  // namespace dvp::dxf
