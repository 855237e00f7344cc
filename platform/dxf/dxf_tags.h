#pragma once
// Group-code level view of a DXF file: tags (group code + value exactly as read) grouped into
// records, each record starting at a group code 0 tag. Everything the drawing layer does not
// understand stays in this form and is written back unchanged.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dvp::dxf {

struct Tag {
  int code = 0;
  std::string value;      // raw value line without its line end
  std::string raw_code;   // the code line as read when it differs from the standard layout
};

using Record = std::vector<Tag>;

// The whole file: records in file order plus what followed the final "0 EOF" tag.
struct TagFile {
  std::vector<Record> records;
  std::string eol = "\r\n";   // line end used for every line written
  bool bom = false;            // the file started with a UTF-8 byte order mark
  std::string trailer;         // bytes after the EOF tag's value line, kept as read
  bool no_final_eol = false;   // the EOF value line had no line end
};

// Parses ASCII DXF text (LF or CR LF line ends, blanks around group codes, optional UTF-8 BOM).
// Throws PlatformError on binary DXF or on a line that should hold a group code and does not.
TagFile ParseTags(std::string_view text);

// Appends one tag in the file's layout: code line (standard right-aligned width 3 unless the
// tag keeps its original layout), value line.
void AppendTag(std::string& out, const Tag& tag, const std::string& eol);
void AppendTag(std::string& out, int code, std::string_view value, const std::string& eol);
std::string SerializeTags(const TagFile& file);

// Number texts: shortest text that reads back as the same double ("1.0", "0.125", "1e+20").
std::string FormatDouble(double v);
std::string FormatHandle(std::uint64_t h);                 // upper-case hex, no leading zeros
bool ParseHandle(std::string_view text, std::uint64_t& h);  // hex, blanks ignored
bool ParseInt(std::string_view text, long long& v);         // blanks ignored
bool ParseDouble(std::string_view text, double& v);         // blanks ignored

std::string_view Trim(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);   // ASCII letters folded

}  // namespace dvp::dxf
