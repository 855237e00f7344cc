#include "dxf/dxf_tags.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "dvp/error.h"

namespace dvp::dxf {

namespace {

std::string StandardCode(int code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%3d", code);
  return buf;
}

std::string BadFile(const std::string& what) { return "Invalid DXF file: " + what; }

}  // namespace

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

bool ParseInt(std::string_view text, long long& v) {
  text = Trim(text);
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
  auto r = std::from_chars(text.data(), text.data() + text.size(), h, 16);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

std::string FormatHandle(std::uint64_t h) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(h));
  return buf;
}

std::string FormatDouble(double v) {
  if (!std::isfinite(v)) throw PlatformError("Invalid input", errnum::kInvalidCall);
  if (v == 0) v = 0;   // no "-0.0"
  char buf[40];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

void AppendTag(std::string& out, int code, std::string_view value, const std::string& eol) {
  out += StandardCode(code);
  out += eol;
  out += value;
  out += eol;
}

void AppendTag(std::string& out, const Tag& tag, const std::string& eol) {
  if (tag.raw_code.empty()) {
    AppendTag(out, tag.code, tag.value, eol);
  } else {
    out += tag.raw_code;
    out += eol;
    out += tag.value;
    out += eol;
  }
}

TagFile ParseTags(std::string_view text) {
  TagFile file;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    file.bom = true;
    text.remove_prefix(3);
  }
  if (text.substr(0, 18) == "AutoCAD Binary DXF")
    throw PlatformError(BadFile("binary DXF is not supported"), errnum::kInvalidCall);

  size_t pos = 0, line_no = 0;
  bool eol_known = false;
  // Next line without its line end; false at the end of the text.
  auto next_line = [&](std::string_view& line) {
    if (pos >= text.size()) return false;
    size_t nl = text.find('\n', pos);
    size_t end = nl == std::string_view::npos ? text.size() : nl;
    line = text.substr(pos, end - pos);
    if (!eol_known && nl != std::string_view::npos) {
      file.eol = (!line.empty() && line.back() == '\r') ? "\r\n" : "\n";
      eol_known = true;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    ++line_no;
    return true;
  };

  std::string_view code_line, value_line;
  while (next_line(code_line)) {
    if (Trim(code_line).empty() && pos >= text.size()) break;   // blank last line
    long long code = 0;
    if (!ParseInt(code_line, code) || code < 0 || code > 9999)
      throw PlatformError(BadFile("no group code at line " + std::to_string(line_no)),
                          errnum::kInvalidCall);
    if (!next_line(value_line))
      throw PlatformError(BadFile("missing value at line " + std::to_string(line_no + 1)),
                          errnum::kInvalidCall);
    Tag tag;
    tag.code = static_cast<int>(code);
    tag.value = std::string(value_line);
    if (std::string(code_line) != StandardCode(tag.code)) tag.raw_code = std::string(code_line);
    if (tag.code == 0 || file.records.empty()) file.records.emplace_back();
    bool eof = tag.code == 0 && Trim(tag.value) == "EOF";
    file.records.back().push_back(std::move(tag));
    if (eof) {
      file.trailer = std::string(text.substr(pos));
      file.no_final_eol = text.back() != '\n';
      break;
    }
  }
  return file;
}

std::string SerializeTags(const TagFile& file) {
  std::string out;
  if (file.bom) out += "\xEF\xBB\xBF";
  for (const auto& rec : file.records)
    for (const auto& t : rec) AppendTag(out, t, file.eol);
  out += file.trailer;
  if (file.no_final_eol && file.trailer.empty()) out.resize(out.size() - file.eol.size());
  return out;
}

}  // namespace dvp::dxf
