// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxf/dxf_tags.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "dvp/error.h"
#include "dxf/dxf_tag_writer.h"

namespace dvp::dxf {

// What the tags of a file view: the file's bytes, and the texts of binary numbers and chunks
// written into blocks that never move.
struct TagStorage {
  // ReadTags moves the file's bytes in here before it builds the reader, so every tag value read
  // from the file views this string.
  std::string bytes;
  // Each block is a separate heap array, so when the vector grows only the pointers move, and
  // views into the blocks stay valid.
  std::vector<std::unique_ptr<char[]>> blocks;
  std::size_t used = 0, capacity = 0;

  // Copies `text` into the last block. When it does not fit, a new block starts and the rest of
  // the old block is left unused; since capacity starts at 0, the first non-empty text makes the
  // first block. For example, with 262100 of 262144 bytes used, a 64-byte text goes into a fresh
  // block.
  std::string_view Keep(std::string_view text) {
    if (text.empty()) return {};   // an empty binary chunk, say: nothing to keep
    if (capacity - used < text.size()) {
      constexpr std::size_t kBlock = 256 * 1024;   // well above the longest text (510 hex digits)
      blocks.push_back(std::make_unique<char[]>(kBlock));
      used = 0;
      capacity = kBlock;
    }
    char* at = blocks.back().get() + used;
    std::memcpy(at, text.data(), text.size());
    used += text.size();
    return {at, text.size()};
  }
};

void TagValue::Assign(std::string_view text) {
  // The check comes before Free, so a refused text leaves the value as it was; an empty text
  // becomes the unowned "" and allocates nothing.
  if (text.size() > UINT32_MAX) throw std::length_error("a DXF value longer than 4 GB");
  Free();
  Forget();
  if (text.empty()) return;
  char* copy = new char[text.size()];
  std::memcpy(copy, text.data(), text.size());
  data_ = copy;
  size_ = static_cast<std::uint32_t>(text.size());
  owned_ = true;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool ParseInt(std::string_view text, long long& v) {
  text = Trim(text);
  // std::from_chars takes no leading '+', so it is dropped here; text that has anything after the
  // number, such as "12abc", is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

bool ParseDouble(std::string_view text, double& v) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

bool ParseHandle(std::string_view text, std::uint64_t& h) {
  text = Trim(text);
  // Base 16 with no "0x" prefix; a handle too large for 64 bits makes from_chars fail, so the text
  // is refused.
  auto r = std::from_chars(text.data(), text.data() + text.size(), h, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

std::string FormatHandle(std::uint64_t h) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
  return buf;
}

std::size_t FormatDouble(double v, char (&buf)[40]) {
  if (!std::isfinite(v)) throw PlatformError("Invalid input", errnum::kInvalidCall);
  if (v == 0) v = 0;   // no "-0.0"
  char* end = std::to_chars(buf, buf + sizeof buf, v).ptr;
  std::size_t n = static_cast<std::size_t>(end - buf);
  // std::to_chars gives the shortest text that reads back as the same double, and for a whole
  // number that text has no point: 1.0 comes out as "1" and becomes "1.0", while 1e20 comes out as
  // "1e+20" and is kept.
  if (std::string_view(buf, n).find_first_of(".e") == std::string_view::npos) {
    buf[n++] = '.';
    buf[n++] = '0';
  }
  return n;
}

std::string FormatDouble(double v) {
  char buf[40];
  return std::string(buf, FormatDouble(v, buf));
}

TagFile ReadTags(std::string bytes) {
  auto storage = std::make_shared<TagStorage>();
  storage->bytes = std::move(bytes);
  TagFile file;
  TagReader reader(storage->bytes);
  file.form = reader.form();
  file.bom = reader.bom();

  // A record's tags collect here and move into a vector of their exact number.
  Record tags;
  tags.reserve(64);
  // Does nothing when no tags are waiting, so a file without tags gives no records; `tags` keeps
  // its reserved room for the next record.
  auto close_record = [&] {
    if (tags.empty()) return;
    Record& rec = file.records.emplace_back();
    rec.reserve(tags.size());
    for (Tag& t : tags) rec.push_back(std::move(t));
    tags.clear();
  };
  ReadTag t;
  while (reader.Next(t)) {
    // A code 0 tag ends the record before it and then starts the next one.
    if (t.code == 0) close_record();
    Tag& tag = tags.emplace_back();
    tag.code = t.code;
    // A scratch value lies in the reader's buffer, which the next tag overwrites, so it is copied
    // into storage first.
    tag.value = TagValue::View(t.scratch ? storage->Keep(t.value) : t.value);
    if (!t.raw_code.empty()) tag.raw_code = TagValue::View(t.raw_code);
    if (t.code == 0 && Trim(t.value) == "EOF") {
      const std::string_view rest = reader.rest();
      file.trailer = std::string(rest);
      // The EOF tag stays in the last record, and everything after its value is kept as the
      // trailer. For ASCII, a file whose last byte is not LF is noted so that Finish leaves the
      // last line end off.
      file.no_final_eol = file.form == Form::Ascii && !storage->bytes.empty() && storage->bytes.back() != '\n';
      break;
    }
  }
  close_record();
  // Read only after the tags, because the reader learns the line end from the file's first line.
  file.eol = reader.eol();
  file.storage = std::move(storage);
  return file;
}

TagFile ParseTags(std::string_view text) { return ReadTags(std::string(text)); }

std::string SerializeTags(const TagFile& file) {
  // With no sink, the whole file collects in the writer's buffer and is moved out as the result.
  TagWriter w(file);
  w.Start();
  for (const auto& rec : file.records)
    for (const auto& t : rec) w.Write(t);
  w.Finish(file.trailer, file.no_final_eol);
  return std::move(w.text());
}

}  // namespace dvp::dxf
