// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writing tags in a file's own form: ASCII with the file's line end, or binary with its group
// code layout. Output collects in a buffer that is handed to a sink whenever it passes 1 MiB,
// so that a big drawing is written to its file without ever being held whole in memory.
#include <functional>
#include <string>
#include <string_view>

#include "dxf/dxf_tags.h"

namespace dvp::dxf {

class TagWriter {
 public:
  using Sink = std::function<void(std::string_view)>;

  // Writes as `file` was read (form, line end, byte order mark). Without a sink everything
  // stays in text().
  explicit TagWriter(const TagFile& file, Sink sink = {});

  void Start();                   // the byte order mark or the binary sentinel
  void Write(const Tag& tag);     // a tag as read (its layout kept) or as set
  void Text(int code, std::string_view value);   // a value given as its ASCII text
  void Real(int code, double v);                 // "1.0", "0.125" in ASCII; 8 bytes in binary
  void Int(int code, long long v);
  // Writes what followed the EOF tag and hands everything left to the sink; `no_final_eol`
  // leaves the last line without its line end, as the file had it.
  void Finish(std::string_view trailer, bool no_final_eol);

  bool binary() const { return form_ != Form::Ascii; }
  std::string& text() { return out_; }   // what was written and not yet handed to the sink

 private:
  void Code(int code);
  void MaybeFlush() {
    if (sink_ && out_.size() >= kChunk) Flush();
  }
  void Flush();

  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  Form form_;
  std::string eol_;
  bool bom_;
  std::string out_;
  Sink sink_;
};

}  // namespace dvp::dxf
