// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxf/dxf_tag_writer.h"

#include <charconv>
#include <cmath>

#include "dvp/error.h"
#include "dxf/dxf_binary.h"

namespace dvp::dxf {

TagWriter::TagWriter(const TagFile& file, Sink sink)
    : form_(file.form), eol_(file.eol), bom_(file.bom), sink_(std::move(sink)) {
  // With a sink, MaybeFlush empties the buffer once it holds kChunk bytes, before the next tag is
  // added, so the buffer rarely grows past kChunk plus one tag; without a sink it holds the whole
  // output and grows as needed.
  if (sink_) out_.reserve(kChunk + 4096);
}

void TagWriter::Start() {
  if (bom_) out_ += "\xEF\xBB\xBF";   // kept as it was, also before a binary sentinel
  if (form_ != Form::Ascii) out_.append(kBinarySentinel);
}

// Called only when a sink is set, and an empty buffer is never handed to it.
void TagWriter::Flush() {
  if (!out_.empty()) sink_(out_);
  out_.clear();
}

// The standard code line: right-aligned in 3 columns.
void TagWriter::Code(int code) {
  // Code 8 gives "  8", 70 gives " 70", and -1 gives " -1", while 1001 fills 4 columns and gets no
  // padding.
  char buf[16];
  char* end = std::to_chars(buf, buf + sizeof buf, code).ptr;
  const std::size_t n = static_cast<std::size_t>(end - buf);
  if (n < 3) out_.append(3 - n, ' ');
  out_.append(buf, n);
  out_ += eol_;
}

void TagWriter::Write(const Tag& tag) {
  MaybeFlush();
  if (form_ != Form::Ascii) {
    AppendBinaryTag(out_, form_ == Form::BinaryR12, tag.code, tag.value, tag.raw_code);
    return;
  }
  // A code line kept from the file, such as "8" without padding, is written back exactly as read.
  if (tag.raw_code.empty()) {
    Code(tag.code);
  } else {
    out_.append(tag.raw_code.view());
    out_ += eol_;
  }
  out_.append(tag.value.view());
  out_ += eol_;
}

void TagWriter::Text(int code, std::string_view value) {
  MaybeFlush();
  if (form_ != Form::Ascii) {
    AppendBinaryTag(out_, form_ == Form::BinaryR12, code, value);
    return;
  }
  Code(code);
  out_.append(value);
  out_ += eol_;
}

void TagWriter::Real(int code, double v) {
  if (form_ != Form::Ascii) {
    // The check comes before MaybeFlush, so a refused value throws with the buffer untouched.
    if (!std::isfinite(v)) throw PlatformError("Invalid input", errnum::kInvalidCall);
    MaybeFlush();
    AppendBinaryDouble(out_, form_ == Form::BinaryR12, code, v == 0 ? 0.0 : v);   // no -0.0
    return;
  }
  char buf[40];
  // FormatDouble throws before anything is appended, so a refused value leaves the buffer as it
  // was here too.
  const std::size_t n = FormatDouble(v, buf);   // the same refusal, and the text of the number
  MaybeFlush();
  Code(code);
  out_.append(buf, n);
  out_ += eol_;
}

void TagWriter::Int(int code, long long v) {
  MaybeFlush();
  if (form_ != Form::Ascii) {
    AppendBinaryInt(out_, form_ == Form::BinaryR12, code, v);
    return;
  }
  Code(code);
  char buf[24];
  out_.append(buf, static_cast<std::size_t>(std::to_chars(buf, buf + sizeof buf, v).ptr - buf));
  out_ += eol_;
}

void TagWriter::Finish(std::string_view trailer, bool no_final_eol) {
  out_.append(trailer);
  // The line end is dropped only when nothing followed the EOF tag, so a file that ended in "EOF"
  // with no line end is written back ending in "EOF".
  if (form_ == Form::Ascii && no_final_eol && trailer.empty() && out_.ends_with(eol_))
    out_.resize(out_.size() - eol_.size());
  if (sink_) Flush();
}

}  // namespace dvp::dxf
