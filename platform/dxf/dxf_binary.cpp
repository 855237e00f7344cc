// SPDX-License-Identifier: GPL-3.0-or-later
// Binary DXF values: the form of each group code, and the writing of a value's text in it.
#include "dxf/dxf_binary.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dvp/error.h"
#include "dxf/dxf_tags.h"

namespace dvp::dxf {

namespace {

// At most the first 40 characters of the value go into the message. The function always throws,
// which is why callers need no return after it.
[[noreturn]] void Unwritable(int code, std::string_view value, const char* why) {
  std::string shown(value.substr(0, 40));
  throw PlatformError("Cannot write group " + std::to_string(code) + " ('" + shown + "') in a binary DXF: " + why,
                      errnum::kInvalidCall);
}

// Converting to uint64 first writes negative values in two's complement, low byte first. For
// example, -1 in 2 bytes gives FF FF, and 1001 gives E9 03.
template <typename T>
void PutLittleEndian(std::string& out, T v, int bytes) {
  auto u = static_cast<std::uint64_t>(v);
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// The double's bit pattern is written unchanged, low byte first.
void PutDouble(std::string& out, double v) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof v);
  PutLittleEndian(out, bits, 8);
}

// A leading 0xFF byte in raw (kEscapedCode) marks a code below 255 that was read in the 3-byte
// form.
bool Escaped(std::string_view raw) { return !raw.empty() && raw.front() == '\xFF'; }
// Testing ends_with matches both kOneByteValue and kEscapedOneByte. The test only counts for codes
// 280 to 289.
bool OneByte(int code, std::string_view raw) { return MayBeOneByte(code) && raw.ends_with(kOneByteValue); }

// In a one-byte-code file, code 10 is written as 0A, but escaped it becomes FF 0A 00. Code 255 and
// above always take the 3-byte form; 1001 gives FF E9 03.
void PutCode(std::string& out, bool one_byte_codes, int code, bool escaped) {
  if (!one_byte_codes) {
    PutLittleEndian(out, code, 2);
  } else if (code < 255 && !escaped) {
    out.push_back(static_cast<char>(code));
  } else {
    out.push_back(static_cast<char>(0xFF));
    PutLittleEndian(out, code, 2);
  }
}

// A double's text: what ParseDouble reads ("inf" and "-inf" too), or the NaN form of
// FormatBinaryDouble, whose bits come back exactly.
bool ParseReal(std::string_view s, double& v) {
  // The NaN form is "nan(0x" (6 characters), 16 hex digits and ")", 23 characters in all. The
  // digits are read back into the exact bits.
  s = Trim(s);
  if (s.starts_with("nan(0x") && s.size() == 6 + 16 + 1 && s.back() == ')') {
    std::uint64_t bits = 0;
    auto r = std::from_chars(s.data() + 6, s.data() + 22, bits, 16);
    if (r.ec != std::errc() || r.ptr != s.data() + 22) return false;
    std::memcpy(&v, &bits, sizeof v);
    return true;
  }
  return ParseDouble(s, v);
}

// Whether an integer can be written in `bytes` bytes: signed values and their unsigned readings
// both fit (a 16-bit flag word of 65535 is -1).
bool Fits(long long v, int bytes) {
  // For 2 bytes, lo is -32768 and hi is 65535. At 8 bytes every long long fits, and the shift
  // would otherwise overflow.
  if (bytes >= 8) return true;
  const long long lo = -(1LL << (8 * bytes - 1)), hi = (1LL << (8 * bytes)) - 1;
  return v >= lo && v <= hi;
}

}  // namespace

int FixedSize(ValueType type) {
  switch (type) {
    case ValueType::Double:
    case ValueType::Int64: return 8;
    case ValueType::Int32: return 4;
    case ValueType::Int16: return 2;
    case ValueType::Bool: return 1;
    default: return 0;
  }
}

// Codes in the gaps (for example 80 to 89, 150 to 159, or anything above 1071) give Unknown. The
// writers then refuse them.
ValueType TypeOfCode(int code) {
  if (code < 0) return ValueType::Unknown;
  if (code <= 9) return ValueType::String;
  if (code <= 59) return ValueType::Double;
  if (code <= 79) return ValueType::Int16;
  if (code >= 90 && code <= 99) return ValueType::Int32;
  if ((code >= 100 && code <= 102) || code == 105) return ValueType::String;
  if (code >= 110 && code <= 149) return ValueType::Double;
  if (code >= 160 && code <= 169) return ValueType::Int64;
  if (code >= 170 && code <= 179) return ValueType::Int16;
  if (code >= 210 && code <= 239) return ValueType::Double;
  if (code >= 270 && code <= 279) return ValueType::Int16;
  if (code >= 280 && code <= 289) return ValueType::Int16;   // or 1 byte: MayBeOneByte
  if (code >= 290 && code <= 299) return ValueType::Bool;
  if (code >= 300 && code <= 309) return ValueType::String;
  if (code >= 310 && code <= 319) return ValueType::Chunk;
  if (code >= 320 && code <= 369) return ValueType::String;
  if (code >= 370 && code <= 389) return ValueType::Int16;
  if (code >= 390 && code <= 399) return ValueType::String;
  if (code >= 400 && code <= 409) return ValueType::Int16;
  if (code >= 410 && code <= 419) return ValueType::String;
  if (code >= 420 && code <= 429) return ValueType::Int32;
  if (code >= 430 && code <= 439) return ValueType::String;
  if (code >= 440 && code <= 459) return ValueType::Int32;
  if (code >= 460 && code <= 469) return ValueType::Double;
  if (code >= 470 && code <= 481) return ValueType::String;
  if (code == 999) return ValueType::String;
  if (code >= 1000 && code <= 1009) return code == 1004 ? ValueType::Chunk : ValueType::String;
  if (code >= 1010 && code <= 1059) return ValueType::Double;
  if (code >= 1060 && code <= 1070) return ValueType::Int16;
  if (code == 1071) return ValueType::Int32;
  return ValueType::Unknown;
}

// A NaN is written as its 64 bits in 16 upper-case hex digits, so ParseReal restores the exact
// payload. Other values use to_chars' shortest round-trip text. The 23-character NaN form plus
// snprintf's terminator fits in the 32 bytes.
std::size_t FormatBinaryDouble(double v, char* out) {
  if (std::isnan(v)) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof v);
    return static_cast<std::size_t>(
        std::snprintf(out, 32, "nan(0x%016llX)", static_cast<unsigned long long>(bits)));
  }
  auto r = std::to_chars(out, out + 32, v);
  return static_cast<std::size_t>(r.ptr - out);
}

// The code is never written escaped, and the value is always 8 bytes.
void AppendBinaryDouble(std::string& out, bool one_byte_codes, int code, double value) {
  PutCode(out, one_byte_codes, code, false);
  PutDouble(out, value);
}

// Double groups are refused, as are strings, chunks and Unknown (FixedSize 0). A Bool group takes
// 1 byte. Codes 280 to 289 always get the 2-byte width here, never the one-byte form.
void AppendBinaryInt(std::string& out, bool one_byte_codes, int code, long long value) {
  const ValueType type = TypeOfCode(code);
  const int bytes = type == ValueType::Double ? 0 : FixedSize(type);
  if (bytes == 0) Unwritable(code, std::to_string(value), "the group holds no integer");
  if (!Fits(value, bytes)) Unwritable(code, std::to_string(value), "the number does not fit");
  PutCode(out, one_byte_codes, code, false);
  PutLittleEndian(out, value, bytes);
}

void AppendBinaryTag(std::string& out, bool one_byte_codes, int code, std::string_view value, std::string_view raw) {
  const ValueType type = TypeOfCode(code);
  const bool escaped = Escaped(raw);
  switch (type) {
    case ValueType::Unknown:
      // Unwritable never returns, so there is no fall-through into the String case.
      Unwritable(code, value, "the group code has no binary form");
    case ValueType::String:
      // A zero byte would end the string early when it is read back.
      if (value.find('\0') != std::string_view::npos) Unwritable(code, value, "the text holds a zero byte");
      PutCode(out, one_byte_codes, code, escaped);
      out.append(value);
      out.push_back('\0');
      return;
    case ValueType::Double: {
      double d = 0;
      if (!ParseReal(value, d)) Unwritable(code, value, "not a number");
      PutCode(out, one_byte_codes, code, escaped);
      PutDouble(out, d);
      return;
    }
    case ValueType::Chunk: {
      std::string_view hex = Trim(value);
      // The hex must have an even length and at most 510 digits. For example, "0AFF" is written as
      // length byte 02, then 0A FF.
      if (hex.size() % 2 != 0 || hex.size() / 2 > 255) Unwritable(code, value, "not a chunk of up to 255 bytes in hex");
      PutCode(out, one_byte_codes, code, escaped);
      out.push_back(static_cast<char>(hex.size() / 2));
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) Unwritable(code, value, "not hex digits");
        out.push_back(static_cast<char>(hi * 16 + lo));
      }
      return;
    }
    default: {
      long long v = 0;
      // For example, "18446744073709551615" in group 160 fails ParseInt, is read as unsigned and
      // cast to -1, and is written as eight FF bytes. Only Int64 groups accept this.
      if (!ParseInt(value, v)) {
        // A 64-bit value above the signed range, written as unsigned.
        unsigned long long u = 0;
        std::string_view t = Trim(value);
        auto r = std::from_chars(t.data(), t.data() + t.size(), u);
        if (type != ValueType::Int64 || t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
          Unwritable(code, value, "not an integer");
        v = static_cast<long long>(u);
      }
      // A value read in one byte is written back in one byte, where Fits allows -128 to 255.
      const int bytes = OneByte(code, raw) ? 1 : FixedSize(type);
      if (!Fits(v, bytes)) Unwritable(code, value, "the number does not fit");
      PutCode(out, one_byte_codes, code, escaped);
      PutLittleEndian(out, v, bytes);
      return;
    }
  }
}

// The code takes 2, 1 or 3 bytes, exactly as PutCode chooses. The one-byte check comes first
// because codes 280 to 289 would otherwise count 2 value bytes. Values are not validated, so the
// size holds only for tags AppendBinaryTag accepts.
std::size_t BinaryTagSize(bool one_byte_codes, int code, std::string_view value, std::string_view raw) {
  std::size_t size = !one_byte_codes ? 2 : (code < 255 && !Escaped(raw)) ? 1 : 3;
  if (OneByte(code, raw)) return size + 1;
  switch (const ValueType type = TypeOfCode(code)) {
    case ValueType::String: return size + value.size() + 1;
    case ValueType::Chunk: return size + 1 + Trim(value).size() / 2;
    default: return size + static_cast<std::size_t>(FixedSize(type));   // 0 for Unknown
  }
}

}  // namespace dvp::dxf
