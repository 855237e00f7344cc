// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Group-code level view of a DXF file, ASCII or binary: tags (group code + value exactly as read)
// grouped into records, each record starting at a group code 0 tag. Everything the drawing layer
// does not understand stays in this form and is written back unchanged, in the file's own form.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_tag_reader.h"
#include "dxf/dxf_tag_value.h"

namespace dvp::dxf {

struct Tag {
  int code = 0;
  TagValue value;      // ASCII: the value line without its line end; binary: the value as text
  TagValue raw_code;   // the code as written when it differs from the standard layout (ReadTag)
};

using Record = std::vector<Tag>;

struct TagStorage;   // the file's bytes and the texts of its binary numbers, which tags view

// The whole file: records in file order plus what followed the final "0 EOF" tag.
struct TagFile {
  std::vector<Record> records;
  Form form = Form::Ascii;     // written back in the same form
  std::string eol = "\r\n";    // ASCII: line end used for every line written
  bool bom = false;            // the file started with a UTF-8 byte order mark
  std::string trailer;         // bytes after the EOF tag's value, kept as read
  bool no_final_eol = false;   // ASCII: the EOF value line had no line end
  // What reading the drawing's structure mended (dxf_structure.h), one sentence each.
  std::vector<std::string> mended;
  std::shared_ptr<const TagStorage> storage;   // kept alive with the records that view it
};

// Reads the tags of a DXF file of either form (TagReader) up to and including the EOF tag.
// Throws PlatformError on a line that should hold a group code and does not, or a damaged or
// cut-off binary file. The file's bytes are kept with the result (copied by ParseTags).
TagFile ReadTags(std::string bytes);
TagFile ParseTags(std::string_view text);

// The file as it would be written: every record in the file's form.
std::string SerializeTags(const TagFile& file);

// Number texts: shortest text that reads back as the same double ("1.0", "0.125", "1e+20").
std::string FormatDouble(double v);
// The same text written into `buf`, without an allocation; returns its length.
std::size_t FormatDouble(double v, char (&buf)[40]);
std::string FormatHandle(std::uint64_t h);                 // upper-case hex, no leading zeros
bool ParseHandle(std::string_view text, std::uint64_t& h);  // hex, blanks ignored
bool ParseInt(std::string_view text, long long& v);         // blanks ignored
bool ParseDouble(std::string_view text, double& v);         // blanks ignored

std::string_view Trim(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);   // ASCII letters folded
int HexDigit(char c);                                         // 0 to 15, -1 for no hex digit

}  // namespace dvp::dxf
