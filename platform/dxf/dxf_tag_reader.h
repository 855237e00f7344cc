// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One reader of DXF tags for both forms of the file: ASCII (a group code line and a value line
// per tag, LF or CR LF, an optional UTF-8 byte order mark) and binary (dxf_binary.h). It hands
// out one tag at a time without copying the file, so a caller may keep what it needs (the tag
// files of dxf_tags.h) or only count (the listing of what a drawing holds).
#include <cstddef>
#include <string>
#include <string_view>

namespace dvp::dxf {

enum class Form {
  Ascii,
  BinaryR12,   // binary, 1-byte group codes (R12 and before)
  Binary,      // binary, 2-byte group codes (R13 and later)
};

struct ReadTag {
  int code = 0;
  // The value as text. It lies in the file's bytes, except when `scratch` is set (binary numbers
  // and chunks, written out as text): then it is valid only until the next tag is read.
  std::string_view value;
  bool scratch = false;
  // ASCII: the code line as written when it differs from the standard layout (right-aligned in
  // 3 columns); binary: how the tag differs from the standard layout (dxf_binary.h).
  std::string_view raw_code;
  std::size_t line = 0;     // ASCII: line of the group code (from 1)
  std::size_t offset = 0;   // byte offset of the tag in the file
};

class TagReader {
 public:
  // Throws PlatformError ("Invalid DXF file: ...") for a damaged binary sentinel.
  explicit TagReader(std::string_view bytes);

  Form form() const { return form_; }
  bool bom() const { return bom_; }
  // ASCII: the line end of the file (that of its first line), "\r\n" when it has none.
  const std::string& eol() const { return eol_; }

  // The next tag; false at the end of the bytes. Throws PlatformError saying what is wrong and
  // where for a line that holds no group code, a group code without a value, or a binary tag
  // that is cut off or whose group code has no known value form.
  bool Next(ReadTag& tag);

  // Bytes not read yet (after the EOF tag: what follows it in the file).
  std::string_view rest() const { return bytes_.substr(pos_); }

 private:
  bool NextAscii(ReadTag& tag);
  bool NextBinary(ReadTag& tag);
  bool NextLine(std::string_view& line);
  // Whether `tags` binary tags read from `pos` on (or the bytes end before them).
  bool Plausible(std::size_t pos, int tags) const;

  static constexpr int kLookahead = 4;

  std::string_view bytes_;
  std::size_t pos_ = 0;
  Form form_ = Form::Ascii;
  bool bom_ = false;
  std::string eol_ = "\r\n";
  bool eol_known_ = false;
  std::size_t line_no_ = 0;
  bool one_byte_values_ = false;   // binary: the width codes 280-289 had where it was clear
  char scratch_[520];   // a binary number or chunk as text (a chunk of 255 bytes: 510 hex digits)
};

}  // namespace dvp::dxf
