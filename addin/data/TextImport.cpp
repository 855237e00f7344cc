// SPDX-License-Identifier: GPL-3.0-or-later
// The text import: a file of "ID X Y Z description" lines becomes a new worksheet under a heading
// row, and that block becomes the data area through the same check as a picked range.
#include <algorithm>
#include <cstdio>
#include <exception>

#include "core/Conversions.h"
#include "core/FileOpenMod.h"
#include "core/MainMod.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/text_encoding.h"
#include "dvp/ui.h"
#include "dvp/value.h"

namespace dv {

namespace {

constexpr const char kImportFilter[] =
    "Text Files (*.prn; *.txt; *.csv)\0*.prn;*.txt;*.csv\0All Files (*.*)\0*.*\0\0";
constexpr std::uint32_t kImportFlags = dvp::ui::OFN_HIDEREADONLY | dvp::ui::OFN_NOCHANGEDIR |
                                       dvp::ui::OFN_PATHMUSTEXIST | dvp::ui::OFN_FILEMUSTEXIST |
                                       dvp::ui::OFN_LONGNAMES;

void TrimLeadingSpaces(std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  s.erase(0, b == std::string::npos ? s.size() : b);
}

std::string TrimSpaces(const std::string& s) {
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The first n characters of a UTF-8 text (a character is not split).
std::string FirstCharacters(const std::string& s, std::size_t n) {
  std::size_t i = 0, chars = 0;
  while (i < s.size() && chars < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    i += len;
    ++chars;
  }
  return s.substr(0, std::min(i, s.size()));
}

// A coordinate field: a number on the whole field, without a comma.
bool IsCoordinate(const std::string& field) {
  if (field.find(',') != std::string::npos || field.find_first_of("xX") != std::string::npos) return false;
  try {
    dvp::ToDouble(dvp::Value(field));
    return true;
  } catch (const dvp::PlatformError&) {
    return false;
  }
}

// Lines end at a carriage return, a line feed, or both.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace

bool SplitPointLine(std::string line, std::array<std::string, 6>& fields) {
  for (auto& f : fields) f.clear();
  for (int k = 1; k <= 3; ++k) {
    TrimLeadingSpaces(line);
    std::size_t sp = line.find(' ');
    if (sp == std::string::npos) return false;
    fields[k] = line.substr(0, sp);
    line.erase(0, sp + 1);
  }
  TrimLeadingSpaces(line);
  std::size_t sp = line.find(' ');
  if (sp == std::string::npos) {
    fields[4] = line;
  } else {
    fields[4] = line.substr(0, sp);
    fields[5] = FirstCharacters(TrimSpaces(line.substr(sp + 1)), kDescriptionLength);
  }
  return true;
}

PointFileData ReadPointFile(const std::string& path) {
  PointFileData d;
  std::string error, encodingNote;
  try {
    // The text as written: without a byte-order mark, and a file that is not UTF-8 read in the
    // code page survey programs write (never with characters replaced behind the user's back).
    dvp::DecodedText text;
    try {
      text = dvp::DecodeText(dvp::fs::ReadTextFile(path));
    } catch (const dvp::PlatformError& e) {
      error = e.description();
      throw;
    }
    if (text.encoding == "Windows-1252") {
      char byte[3];
      std::snprintf(byte, sizeof byte, "%02X", text.foreignByte);
      encodingNote = "not UTF-8 (line " + std::to_string(text.foreignLine) + " holds the byte " + byte +
                     "); read as Windows-1252";
    }
    std::vector<std::string> lines = SplitLines(text.text);
    if (lines.empty()) throw dvp::PlatformError("Subscript out of range", 9);
    const std::size_t n = lines.size();
    d.ids.assign(n + 1, "");
    d.coords.assign(n + 1, {0, 0, 0, 0});
    d.descriptions.assign(n + 1, "");
    std::array<std::string, 6> f;
    std::int32_t lineNumber = 0;
    auto skip = [&] {
      if (lines[static_cast<std::size_t>(lineNumber - 1)].find_first_not_of(" \t") == std::string::npos) return;
      ++d.skipped;
      if (d.skippedLines.size() < kSkippedLinesShown) d.skippedLines.push_back(lineNumber);
    };
    for (const std::string& line : lines) {
      ++lineNumber;
      if (!SplitPointLine(line, f) || !IsCoordinate(f[2]) || !IsCoordinate(f[3]) || !IsCoordinate(f[4])) {
        skip();
        continue;
      }
      ++d.count;
      d.ids[d.count] = f[1];
      d.coords[d.count] = {0, Val(f[2]), Val(f[3]), Val(f[4])};
      d.descriptions[d.count] = f[5];
    }
    d.errorFlag = 0;
  } catch (const std::exception&) {
    d = PointFileData{};
    d.errorFlag = 1;
    d.error = error;
  }
  d.encodingNote = encodingNote;
  return d;
}

namespace {

std::string& ImportReport() {
  static std::string report;
  return report;
}

// The file's name without its folder, Windows or native.
std::string FileNameOf(const std::string& path) {
  std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "pts.txt: not UTF-8 (line 3 holds the byte E9); read as Windows-1252".
void NoteEncoding(const std::string& path, const PointFileData& d) {
  if (!d.encodingNote.empty()) ImportReport() += FileNameOf(path) + ": " + d.encodingNote + "\n";
}

// "pts.txt: skipped 4 of 5 lines (not ID X Y Z description separated by blanks): lines 1, 2,
// 4, 5"; the numbers of the first few lines only.
void NoteSkippedLines(const std::string& path, const PointFileData& d) {
  if (d.skipped == 0) return;
  const std::int32_t lines = d.skipped + d.count;
  std::string text = FileNameOf(path) + ": skipped " +
                     std::to_string(d.skipped) + " of " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
                     " (not ID X Y Z description separated by blanks): line" + (d.skipped == 1 ? " " : "s ");
  for (std::size_t i = 0; i < d.skippedLines.size(); ++i)
    text += (i ? ", " : "") + std::to_string(d.skippedLines[i]);
  if (static_cast<std::size_t>(d.skipped) > d.skippedLines.size()) text += ", ...";
  ImportReport() += text + "\n";
}

}  // namespace

std::string TakeImportReport() {
  std::string out;
  out.swap(ImportReport());
  return out;
}

void frmMain::hovFile_Click() {
  std::string path = ShowFileOpen(std::string(kImportFilter, sizeof kImportFilter - 1), kImportFlags,
                                  "", "Specify Input File");
  if (path.empty()) return;
  InputFileName = path;
  ImportTextFile();
}

void frmMain::ImportTextFile() {
  try {
    PointFileData d = ReadPointFile(InputFileName);
    NoteEncoding(InputFileName, d);
    NoteSkippedLines(InputFileName, d);
    if (d.count == 0 && !d.error.empty()) {
      // A file that is there but cannot be read is not one of the wrong format: say why.
      dvp::ui::MsgBox("Error reading file " + InputFileName + ": " + d.error,
                      dvp::ui::vbOKOnly | dvp::ui::vbExclamation, "Dorvane");
      return;
    }
    if (d.count == 0) {
      dvp::ui::MsgBox("Invalid format", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
      return;
    }
    auto book = ExcelApp ? ExcelApp->ActiveWorkbook() : nullptr;
    if (!book) throw dvp::PlatformError("No active workbook", dvp::errnum::kObjectRequired);
    auto sheet = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
    ExcelApp->SetScreenUpdating(false);
    ExcelApp->SetCalculation(dvp::xl::kCalculationManual);
    sheet->RangeOf(sheet->Cells(1, 1), sheet->Cells(1, 5)).SetValues({"ID", "X", "Y", "Z", "Description"});
    for (int k = 1; k <= d.count; ++k) {
      sheet->Cells(k + 1, 1).SetValue(dvp::Value(d.ids[k]));
      sheet->Cells(k + 1, 2).SetValue(d.coords[k][1]);
      sheet->Cells(k + 1, 3).SetValue(d.coords[k][2]);
      sheet->Cells(k + 1, 4).SetValue(d.coords[k][3]);
      sheet->Cells(k + 1, 5).SetValue(dvp::Value(d.descriptions[k]));
    }
    ExcelApp->SetCalculation(dvp::xl::kCalculationAutomatic);
    ExcelApp->SetScreenUpdating(true);
    std::optional<dvp::xl::Range> offending;
    std::string idColumn, descColumn;
    bool ok = CheckRange2(sheet->RangeOf(sheet->Cells(2, 2), sheet->Cells(d.count + 1, 4)), offending,
                          idColumn, descColumn);
    ShowDataArea(ok, offending, idColumn, descColumn);
  } catch (const std::exception& e) {
    try {
      if (ExcelApp) {
        ExcelApp->SetCalculation(dvp::xl::kCalculationAutomatic);
        ExcelApp->SetScreenUpdating(true);
      }
    } catch (const std::exception&) {
    }
    // A workbook that refuses the new sheet (open read-only, its structure protected) is the
    // reason, not the file: it is said on a second line.
    const auto* refused = dynamic_cast<const dvp::PlatformError*>(&e);
    const std::string reason =
        refused && refused->number() == dvp::errnum::kPermissionDenied ? "\r\n" + refused->description() : "";
    dvp::ui::MsgBox("Error reading file " + InputFileName + reason, dvp::ui::vbOKOnly | dvp::ui::vbExclamation,
                    "Dorvane");
  }
}

}  // namespace dv

// For the host: the text import's report of skipped lines (see dv::TakeImportReport).
extern "C" const char* DorvaneImportReport() {
  static std::string report;
  report = dv::TakeImportReport();
  return report.c_str();
}
