// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Binary DXF: the 22-byte sentinel, then tags of a group code (one byte in R12 files, 255 and a
// 2-byte code for codes from 255 on; two bytes, little-endian, from R13 on) and a value whose
// form the group code decides: a zero-terminated string, a little-endian integer of 1, 2, 4 or 8
// bytes, an 8-byte IEEE double, or a binary chunk (a length byte and that many bytes).
//
// Group codes 280 to 289 hold 16-bit integers by the DXF reference (ezdxf writes them so), 8-bit
// ones by the ObjectARX reference: the reader takes whichever width lets the tags after it read
// as tags, and the tag remembers it.
//
// Read values become the text an ASCII DXF would hold for them (decimal integers, the shortest
// decimal text that reads back as the same double, binary chunks in upper-case hex), so every
// reader of tags works on both forms; writing such a text back gives the bytes that were read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dvp::dxf {

inline constexpr std::string_view kBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};

enum class ValueType { String, Double, Int16, Int32, Int64, Bool, Chunk, Unknown };

// The form of a group code's value in a binary DXF; Unknown for codes that have none.
ValueType TypeOfCode(int code);
inline bool MayBeOneByte(int code) { return code >= 280 && code <= 289; }
// Bytes of a value of fixed size: 8 for a double or a 64-bit integer, 4, 2 or 1 for the other
// integers (a Boolean is one byte); 0 for strings, chunks and Unknown.
int FixedSize(ValueType type);

// How a binary tag was written where that differs from the standard, kept in Tag::raw_code:
// a code below 255 given in the 3-byte form of a 1-byte-code file, a code 280-289 value in 1 byte.
inline constexpr std::string_view kEscapedCode = "\xFF";
inline constexpr std::string_view kOneByteValue = "1";
inline constexpr std::string_view kEscapedOneByte = "\xFF" "1";

// Writes `value` (its ASCII DXF text) in the binary form of `code`: appends the group code
// (1 byte, or 255 and 2 bytes, when `one_byte_codes`; 2 bytes otherwise) and the value to
// `out`, in the layout `raw` describes. Throws PlatformError for a text that the code's form
// cannot hold.
void AppendBinaryTag(std::string& out, bool one_byte_codes, int code, std::string_view value,
                     std::string_view raw = {});
void AppendBinaryDouble(std::string& out, bool one_byte_codes, int code, double value);
void AppendBinaryInt(std::string& out, bool one_byte_codes, int code, long long value);

// Bytes AppendBinaryTag writes for the tag.
std::size_t BinaryTagSize(bool one_byte_codes, int code, std::string_view value, std::string_view raw);

// Text of a double as a binary value's reader gives it: the shortest decimal text that reads
// back as the same number; a NaN keeps its bits ("nan(0x7FF8000000000001)").
std::size_t FormatBinaryDouble(double v, char* out);   // out: at least 32 bytes; returns the length

}  // namespace dvp::dxf
