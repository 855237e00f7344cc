// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxf/dxf_tag_reader.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#include "dvp/error.h"
#include "dxf/dxf_binary.h"
#include "dxf/dxf_tags.h"

namespace dvp::dxf {

namespace {

// The largest value length accepted, in bytes: the largest 32-bit unsigned number, about 4 GB.
// Longer lines and texts are refused.
constexpr std::size_t kMaxValue = std::numeric_limits<std::uint32_t>::max();   // a tag value's limit

// Every read error goes through here with the same "Invalid DXF file" prefix and error number used
// by the structure checks.
[[noreturn]] void Bad(const std::string& what) {
  throw PlatformError("Invalid DXF file: " + what, errnum::kInvalidCall);
}

// A group code line: its code (0 to 9999), and whether it is in the standard layout, the code
// right-aligned in 3 columns ("  0", " 10", "100", "1001").
bool ParseCodeLine(std::string_view line, int& code, bool& standard) {
  // The code is parsed from the trimmed line, with one leading '+' allowed. `standard` is judged
  // on the untrimmed line.
  std::string_view t = Trim(line);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  auto r = std::from_chars(t.data(), t.data() + t.size(), code);
  // Codes outside 0..9999, trailing characters, or an empty line make the line no code line.
  if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || code < 0 || code > 9999) return false;
  // For example, code 10 has 2 digits and a width of 3, so only " 10" is standard. "10", "+10", "
  // 010" and " 10 " parse as 10 but are not standard.
  const std::size_t digits = code < 10 ? 1 : code < 100 ? 2 : code < 1000 ? 3 : 4;
  const std::size_t width = digits < 3 ? 3 : digits;
  standard = line.size() == width && line.find_first_not_of(' ') == width - digits &&
             line.substr(width - digits).find_first_not_of("0123456789") == std::string_view::npos;
  return true;
}

// A negative code means the group code itself was cut off; otherwise it names the group whose
// value was cut off.
[[noreturn]] void Truncated(int code, std::size_t at) {
  const std::string what = code < 0 ? std::string("a group code") : "the value of group " + std::to_string(code);
  Bad("the file ends inside " + what + " at byte " + std::to_string(at) + ": it is truncated");
}

// Reads `bytes` bytes, least significant first: {0x34, 0x12} with bytes = 2 gives 0x1234. The
// result is unsigned; callers cast it to the signed width they need.
std::uint64_t LittleEndian(const char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  return v;
}

}  // namespace

TagReader::TagReader(std::string_view bytes) : bytes_(bytes) {
  // A UTF-8 byte order mark is skipped and remembered. The binary sentinel is looked for after it.
  if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") {
    bom_ = true;
    pos_ = 3;
  }
  const std::string_view body = bytes_.substr(pos_);
  // A file is read as binary only when it starts with the first 18 bytes of the sentinel; anything
  // else is read as ASCII. A file that matches those 18 bytes but then differs or stops is refused
  // rather than read as ASCII.
  if (!body.starts_with(kBinarySentinel.substr(0, 18))) return;
  if (body.size() < kBinarySentinel.size())
    Bad("the file ends inside its binary DXF sentinel: it is truncated");
  if (body.substr(0, kBinarySentinel.size()) != kBinarySentinel)
    Bad("the binary DXF sentinel is damaged (the 22 bytes \"AutoCAD Binary DXF\" CR LF SUB NUL)");
  pos_ += kBinarySentinel.size();
  // The layout in which the first tags read as tags. When both do (or neither), the first bytes
  // decide: 2-byte codes start with the code's high byte 0, a 1-byte code 0 is followed at once
  // by its text, and 255 announces a 2-byte code in a 1-byte file.
  form_ = Form::Binary;
  // Both layouts are tried on the first kLookahead tags, with form_ set temporarily because
  // Plausible reads codes by form_.
  const bool two = Plausible(pos_, kLookahead);
  form_ = Form::BinaryR12;
  const bool one = Plausible(pos_, kLookahead);
  bool one_by_bytes = false;
  if (pos_ + 1 < bytes_.size()) {
    const auto b0 = static_cast<unsigned char>(bytes_[pos_]), b1 = static_cast<unsigned char>(bytes_[pos_ + 1]);
    // A 1-byte layout is suggested when the first byte is 0xFF (a 2-byte code follows) or the
    // second byte is non-zero. A 2-byte code 0 would be 00 00.
    one_by_bytes = b0 == 0xFF || b1 != 0;
  }
  // When exactly one layout reads as tags, it wins. Otherwise the byte test decides, and an empty
  // body (too short for the test) gives Form::Binary.
  form_ = (one != two ? one : one_by_bytes) ? Form::BinaryR12 : Form::Binary;
}

bool TagReader::Next(ReadTag& tag) { return form_ == Form::Ascii ? NextAscii(tag) : NextBinary(tag); }

bool TagReader::NextLine(std::string_view& line) {
  // Lines run up to LF; the last line may lack one. A CR before the LF is dropped from the line.
  if (pos_ >= bytes_.size()) return false;
  const char* start = bytes_.data() + pos_;
  const void* nl = std::memchr(start, '\n', bytes_.size() - pos_);
  const std::size_t end = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - bytes_.data()) : bytes_.size();
  line = bytes_.substr(pos_, end - pos_);
  if (!eol_known_ && nl) {
    // The file's line end is taken from the first line that ends in LF, as CR LF or LF.
    eol_ = (!line.empty() && line.back() == '\r') ? "\r\n" : "\n";
    eol_known_ = true;
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = nl ? end + 1 : bytes_.size();
  ++line_no_;
  return true;
}

bool TagReader::NextAscii(ReadTag& tag) {
  const std::size_t at = pos_;
  std::string_view code_line, value_line;
  if (!NextLine(code_line)) return false;
  // Only a blank line at the very end of the file ends reading quietly. A blank code line anywhere
  // else is an error.
  if (pos_ >= bytes_.size() && Trim(code_line).empty()) return false;   // a blank last line
  bool standard = true;
  if (!ParseCodeLine(code_line, tag.code, standard)) Bad("no group code at line " + std::to_string(line_no_));
  tag.line = line_no_;
  tag.offset = at;
  // An empty raw_code marks the standard layout; otherwise the code line is kept as read, spaces
  // included.
  tag.raw_code = standard ? std::string_view() : code_line;
  if (!NextLine(value_line)) Bad("missing value at line " + std::to_string(line_no_ + 1));
  // Reaching this point means the value line was read, so line_no_ is the value's line.
  if (value_line.size() > kMaxValue) Bad("line " + std::to_string(line_no_) + " is longer than 4 GB");
  tag.value = value_line;
  tag.scratch = false;
  return true;
}

// Whether the next `tags` tags from `pos` read as tags in form_'s layout. Reaching the end of the
// bytes exactly on a tag boundary counts as plausible; running out inside a tag does not.
bool TagReader::Plausible(std::size_t pos, int tags) const {
  for (; tags > 0; --tags) {
    if (pos == bytes_.size()) return true;
    int code = 0;
    if (form_ == Form::BinaryR12) {
      if (pos >= bytes_.size()) return false;
      code = static_cast<unsigned char>(bytes_[pos++]);
      if (code == 0xFF) {
        if (bytes_.size() - pos < 2) return false;
        code = static_cast<int>(LittleEndian(bytes_.data() + pos, 2));
        pos += 2;
      }
    } else {
      // `pos` can lie past the end after a 1-byte guess below, so it is checked before the
      // subtraction.
      if (pos > bytes_.size() || bytes_.size() - pos < 2) return false;
      code = static_cast<std::int16_t>(LittleEndian(bytes_.data() + pos, 2));
      pos += 2;
    }
    const ValueType type = TypeOfCode(code);
    std::size_t size = 0;
    switch (type) {
      case ValueType::Unknown: return false;
      case ValueType::String: {
        const void* nul = pos < bytes_.size() ? std::memchr(bytes_.data() + pos, '\0', bytes_.size() - pos) : nullptr;
        if (!nul) return false;
        size = static_cast<std::size_t>(static_cast<const char*>(nul) - (bytes_.data() + pos)) + 1;
        break;
      }
      case ValueType::Chunk:
        if (pos >= bytes_.size()) return false;
        size = 1 + static_cast<unsigned char>(bytes_[pos]);
        break;
      default:
        // A code whose value may be 1 or 2 bytes wide is plausible if either width lets the
        // remaining tags read. This branches at each such tag within the lookahead.
        if (MayBeOneByte(code)) return Plausible(pos + 1, tags - 1) || Plausible(pos + 2, tags - 1);
        size = static_cast<std::size_t>(FixedSize(type));
        break;
    }
    // The value must fit entirely in the remaining bytes.
    if (pos > bytes_.size() || bytes_.size() - pos < size) return false;
    pos += size;
  }
  return true;
}

bool TagReader::NextBinary(ReadTag& tag) {
  if (pos_ >= bytes_.size()) return false;
  const std::size_t at = pos_;
  // Fails unless `n` more bytes are there: the group code (code < 0) or the value of tag.code.
  auto need = [&](std::size_t n, int code) {
    // Nothing is consumed on failure: Truncated throws, naming the tag's first byte.
    if (bytes_.size() - pos_ < n) Truncated(code, at);
  };
  bool escaped = false;
  if (form_ == Form::BinaryR12) {
    const auto b = static_cast<unsigned char>(bytes_[pos_++]);
    // In a 1-byte file, 0xFF is followed by a 2-byte code, so 3 bytes in all are needed from the
    // 0xFF.
    if (b == 0xFF) {
      need(3, -1);
      tag.code = static_cast<int>(LittleEndian(bytes_.data() + pos_, 2));
      pos_ += 2;
      // A code below 255 that was still written with the escape is marked in raw_code, so the
      // tag's form is not lost.
      escaped = tag.code < 255;
    } else {
      tag.code = b;
    }
  } else {
    need(2, -1);
    tag.code = static_cast<std::int16_t>(LittleEndian(bytes_.data() + pos_, 2));
    pos_ += 2;
  }
  tag.offset = at;
  tag.line = 0;
  const ValueType type = TypeOfCode(tag.code);
  bool one_byte = false;
  if (MayBeOneByte(tag.code)) {
    // 2 bytes by the DXF reference, 1 by the ObjectARX one: the width after which the next tags
    // read as tags; the file's last clear choice when both (or neither) do.
    const bool fits1 = Plausible(pos_ + 1, kLookahead), fits2 = Plausible(pos_ + 2, kLookahead);
    // Only a clear answer changes one_byte_values_; an undecided tag takes the width last chosen
    // in this file.
    if (fits1 != fits2) one_byte_values_ = fits1;
    one_byte = fits1 == fits2 ? one_byte_values_ : fits1;
  }
  tag.raw_code = escaped ? (one_byte ? kEscapedOneByte : kEscapedCode)
                         : (one_byte ? kOneByteValue : std::string_view());
  std::size_t n = 0;   // length of a number's text in scratch_
  switch (type) {
    case ValueType::Unknown:
      Bad("group code " + std::to_string(tag.code) + " at byte " + std::to_string(at) +
          " is none that a binary DXF holds: the file is damaged");
    case ValueType::String: {
      const void* nul = std::memchr(bytes_.data() + pos_, '\0', bytes_.size() - pos_);
      // With no NUL left, asking for one byte more than remains always fails, so a text without
      // its terminator is reported as truncated.
      if (!nul) need(bytes_.size() - pos_ + 1, tag.code);
      const std::size_t end = static_cast<std::size_t>(static_cast<const char*>(nul) - bytes_.data());
      if (end - pos_ > kMaxValue) Bad("a text at byte " + std::to_string(at) + " is longer than 4 GB");
      tag.value = bytes_.substr(pos_, end - pos_);
      tag.scratch = false;
      // The NUL is consumed but not part of the value. String values view the file's bytes
      // directly, so tag.scratch is false.
      pos_ = end + 1;
      return true;
    }
    case ValueType::Double: {
      need(8, tag.code);
      std::uint64_t bits = LittleEndian(bytes_.data() + pos_, 8);
      double d = 0;
      std::memcpy(&d, &bits, sizeof d);
      // Doubles become text in scratch_, like every non-string value.
      n = FormatBinaryDouble(d, scratch_);
      pos_ += 8;
      break;
    }
    case ValueType::Chunk: {
      need(1, tag.code);
      // A chunk is a length byte followed by that many bytes, 0 to 255. Its value is their hex
      // text, two upper-case digits per byte: 0xAB gives "AB".
      const std::size_t len = static_cast<unsigned char>(bytes_[pos_]);
      need(1 + len, tag.code);
      static const char kHex[] = "0123456789ABCDEF";
      for (std::size_t i = 0; i < len; ++i) {
        const auto b = static_cast<unsigned char>(bytes_[pos_ + 1 + i]);
        scratch_[2 * i] = kHex[b >> 4];
        scratch_[2 * i + 1] = kHex[b & 15];
      }
      n = 2 * len;
      pos_ += 1 + len;
      break;
    }
    default: {
      const int bytes = one_byte ? 1 : FixedSize(type);
      need(static_cast<std::size_t>(bytes), tag.code);
      const std::uint64_t u = LittleEndian(bytes_.data() + pos_, bytes);
      long long v = 0;
      // Unknown stands in for a 1-byte value here, which is read as a signed byte: 0xFF gives -1.
      switch (one_byte ? ValueType::Unknown : type) {
        case ValueType::Unknown: v = static_cast<std::int8_t>(u); break;
        case ValueType::Int16: v = static_cast<std::int16_t>(u); break;
        case ValueType::Int32: v = static_cast<std::int32_t>(u); break;
        case ValueType::Int64: v = static_cast<std::int64_t>(u); break;
        default: v = static_cast<long long>(u); break;   // Boolean: an unsigned byte
      }
      // Integers become decimal text.
      n = static_cast<std::size_t>(std::to_chars(scratch_, scratch_ + sizeof scratch_, v).ptr - scratch_);
      pos_ += static_cast<std::size_t>(bytes);
      break;
    }
  }
  // The value points into scratch_, which the next call overwrites, so a caller must copy it
  // before reading on.
  tag.value = std::string_view(scratch_, n);
  tag.scratch = true;
  return true;
}

}  // namespace dvp::dxf
