// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A1-style cell references: parsing and the errors of out-of-sheet positions.
#include <optional>
#include <string>

#include "dvp/error.h"

namespace dvp::xl {

// A block of sheet positions, corners ordered (row1 <= row2, col1 <= col2), within the sheet.
struct Block {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

// Splits "Sheet2!B:D" or "'My sheet'!B:D" into the sheet name and the reference; a leading "="
// and surrounding blanks are dropped. `sheet` is empty when the text names no sheet. nullopt
// when the sheet name is malformed (unclosed quote, workbook qualifier, empty name).
struct QualifiedReference {
  std::string sheet;
  std::string reference;
};
std::optional<QualifiedReference> SplitSheetName(const std::string& text);

// "C7", "$A$2:$E$101", "B:D", "$E:$E", "2:5"; letters in either case. nullopt when the text is
// no reference or lies outside the sheet.
std::optional<Block> ParseA1(const std::string& reference);

// Sheet names compare without regard to (ASCII) case, as the spreadsheet does.
bool SameSheetName(const std::string& a, const std::string& b);

// The spreadsheet's error for a position or block outside the sheet.
[[noreturn]] void ThrowOutsideSheet();
// The error for an index past the end of a collection.
[[noreturn]] void ThrowSubscript();

inline constexpr int kErrApplicationDefined = 1004;
inline constexpr int kErrSubscript = 9;

}  // namespace dvp::xl
