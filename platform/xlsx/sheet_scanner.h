// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two large parts of a workbook package read as they stream past (see xml_stream.h): the
// shared strings, and each worksheet's cells. Memory grows with the strings and cells kept, not
// with the size of the XML.
#include <stdexcept>
#include <string>
#include <vector>

#include "xlsx/workbook_model.h"
#include "xlsx/xml_stream.h"

namespace dvp::xl {

// A part whose content is not what a workbook holds; the text says what and where.
struct ScanError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The text of every string item (<si>) of the shared strings part, in order: its own <t>, or
// the <t> of each rich text run; phonetic runs are not part of the text.
class SharedStringsScanner final : public XmlHandler {
 public:
  explicit SharedStringsScanner(std::vector<std::string>& strings) : strings_(strings) {}
  void Start(const char* local, const char** attributes) override;
  void End(const char* local) override;
  void Text(std::string_view text) override;

 private:
  std::vector<std::string>& strings_;
  int depth_ = 0;
  bool inSst_ = false, inItem_ = false, inRun_ = false, inText_ = false, runHadText_ = false;
  std::string item_;
};

// The cell values of one worksheet part into `sheet`: numbers, shared and inline strings,
// Booleans, the stored results of formulas, and error values as their text ("#N/A"). A formula
// without a stored result and merged blocks are noted on the sheet (GridSheet::CellNote).
class SheetScanner final : public XmlHandler {
 public:
  SheetScanner(GridSheet& sheet, const std::vector<std::string>& strings, std::string part)
      : sheet_(sheet), strings_(strings), part_(std::move(part)) {}
  void Start(const char* local, const char** attributes) override;
  void End(const char* local) override;
  void Text(std::string_view text) override;

 private:
  enum class In { Nothing, Value, InlineText };
  void StartCell(const char** attributes);
  void EndCell();
  Value CellValue() const;

  GridSheet& sheet_;
  const std::vector<std::string>& strings_;
  std::string part_;
  int depth_ = 0;
  bool inWorksheet_ = false, inSheetData_ = false, sheetDataSeen_ = false, inMergeCells_ = false;
  bool inRow_ = false, inCell_ = false, inInline_ = false, inRun_ = false, runHadText_ = false;
  int row_ = 0, col_ = 0;
  // The cell being read.
  std::string ref_, type_, value_, inline_;
  bool hasValue_ = false, hasFormula_ = false, hasInline_ = false;
  In in_ = In::Nothing;
};

}  // namespace dvp::xl
