// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing comma-separated files.
#include "xlsx/csv_file.h"

#include <charconv>
#include <cmath>

#include "dvp/text_encoding.h"
#include "xlsx/a1_address.h"
#include "xlsx/file_replace.h"
#include "xlsx/xml_nodes.h"

namespace dvp::xl {

std::optional<double> CsvNumber(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t intStart = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  std::size_t intDigits = i - intStart;
  if (intDigits > 1 && s[intStart] == '0') return std::nullopt;   // "007" is an identifier
  std::size_t fracDigits = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    std::size_t fracStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    fracDigits = i - fracStart;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expStart = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == expStart) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  std::string_view digits = s;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double d = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), d);
  if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

namespace {

char DetectSeparator(std::string_view text) {
  bool inQuotes = false, comma = false, semicolon = false;
  for (char ch : text) {
    if (ch == '"') inQuotes = !inQuotes;
    else if (!inQuotes && (ch == '\n' || ch == '\r')) break;
    else if (!inQuotes && ch == ',') comma = true;
    else if (!inQuotes && ch == ';') semicolon = true;
  }
  return semicolon && !comma ? ';' : ',';
}

// The sheet name of a file: its name without folder and extension, without the characters a
// sheet name may not hold, at most 31 characters.
std::string SheetNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  for (char& ch : name)
    if (std::string_view("[]:*?/\\").find(ch) != std::string_view::npos) ch = '_';
  // Cut at 31 characters, counting UTF-8 sequences as one.
  std::size_t chars = 0, i = 0;
  for (; i < name.size(); ++i) {
    if ((static_cast<unsigned char>(name[i]) & 0xC0) != 0x80) {
      if (chars == 31) break;
      ++chars;
    }
  }
  name.resize(i);
  while (!name.empty() && name.front() == '\'') name.erase(0, 1);
  while (!name.empty() && name.back() == '\'') name.pop_back();
  return name.empty() ? "Sheet1" : name;
}

}  // namespace

std::shared_ptr<FileWorkbook> ReadCsv(const std::string& path) {
  // The text without its byte-order mark; a file that is not UTF-8 is in the Windows code page
  // (as spreadsheets read such files), never read with characters replaced.
  DecodedText decoded;
  try {
    decoded = DecodeText(ReadWholeFile(path));
  } catch (const PlatformError& e) {
    if (e.number() != errnum::kTypeMismatch) throw;
    throw PlatformError("'" + path + "' cannot be read as text: " + e.description(), kErrApplicationDefined);
  }
  std::string_view text = decoded.text;
  const char sep = DetectSeparator(text);

  auto book = FileWorkbook::Create(path, FileFormat::Csv);
  auto sheet = book->AppendSheet(SheetNameOf(path));
  int row = 1, col = 1;
  std::string field;
  bool quoted = false;
  auto endField = [&] {
    if (col > kMaxColumns)
      throw PlatformError("'" + path + "' has more than " + std::to_string(kMaxColumns) +
                              " columns in row " + std::to_string(row), kErrApplicationDefined);
    if (row > kMaxRows)
      throw PlatformError("'" + path + "' has more than " + std::to_string(kMaxRows) + " rows",
                          kErrApplicationDefined);
    if (!field.empty()) {
      if (auto d = CsvNumber(field)) sheet->Load(row, col, *d);
      else sheet->Load(row, col, field);
    }
    field.clear();
    quoted = false;
    ++col;
  };
  std::size_t i = 0, n = text.size();
  bool rowHasContent = false;   // something after the last line break
  while (i < n) {
    char ch = text[i];
    if (ch == '"' && field.empty() && !quoted) {
      // A quoted field: up to the closing quote; "" stands for one quote.
      const std::size_t opened = i;
      quoted = true;
      ++i;
      bool closed = false;
      while (i < n) {
        if (text[i] == '"') {
          if (i + 1 < n && text[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += text[i++];
      }
      // A quote never closed would take every line after it into one cell: the rows there
      // would be lost without a word.
      if (!closed)
        throw PlatformError("'" + path + "' is not a valid .csv file: the quote that opens a field in line " +
                                std::to_string(LineOf(text, opened)) + " is never closed",
                            kErrApplicationDefined);
      rowHasContent = true;
      continue;
    }
    if (ch == sep) {
      endField();
      rowHasContent = true;
      ++i;
    } else if (ch == '\r' || ch == '\n') {
      endField();
      ++row;
      col = 1;
      rowHasContent = false;
      i += (ch == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    } else {
      field += ch;   // also text after a closing quote, kept as it stands
      rowHasContent = true;
      ++i;
    }
  }
  if (rowHasContent) endField();
  return book;
}

namespace {

void AppendField(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Empty: return;
    case Value::Kind::Boolean: out += v.boolean() ? "TRUE" : "FALSE"; return;
    case Value::Kind::Number: out += NumberText(v.number()); return;
    case Value::Kind::Text: {
      const std::string& t = v.text();
      // A text that starts with U+FEFF is quoted: at the start of the file it would read back as
      // the byte order mark and be dropped.
      bool quote = t.find_first_of(",;\"\r\n") != std::string::npos || t.front() == ' ' || t.back() == ' ' ||
                   t.compare(0, 3, "\xEF\xBB\xBF") == 0;
      if (!quote) {
        out += t;
        return;
      }
      out += '"';
      for (char ch : t) {
        if (ch == '"') out += '"';
        out += ch;
      }
      out += '"';
      return;
    }
  }
}

}  // namespace

void WriteCsv(const GridSheet& sheet, const std::string& path) {
  const auto& grid = sheet.Grid();
  int lastColumn = 0;
  for (const auto& [key, v] : grid) lastColumn = std::max(lastColumn, GridSheet::KeyColumn(key));
  std::string out;
  int row = 1, col = 1;   // the next position to write
  for (const auto& [key, v] : grid) {
    int r = GridSheet::KeyRow(key), c = GridSheet::KeyColumn(key);
    while (row < r) {
      out.append(static_cast<std::size_t>(lastColumn - col), ',');
      out += "\r\n";
      ++row;
      col = 1;
    }
    out.append(static_cast<std::size_t>(c - col), ',');
    AppendField(out, v);
    col = c;
  }
  if (!grid.empty()) {
    out.append(static_cast<std::size_t>(lastColumn - col), ',');
    out += "\r\n";
  }
  ReplaceFile(path, [&](const std::string& temp) {
    WriteWholeFile(temp, out, path);
  });
}

}  // namespace dvp::xl
