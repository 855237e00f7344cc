// SPDX-License-Identifier: GPL-3.0-or-later
// Block addresses in A1 notation, optionally with the sheet's name.
#include "dvq/selection_address.h"

#include <algorithm>
#include <cctype>

#include "dvp/spreadsheet.h"

namespace dvq {

namespace {

// A name that is empty, begins with a digit, or holds anything but ASCII letters, digits and
// underscores is quoted, and a quote inside it is doubled: "Bob's" gives "'Bob''s'!".
std::string SheetPrefix(const std::string& sheet) {
  const bool plain = !sheet.empty() && !std::isdigit(static_cast<unsigned char>(sheet[0])) &&
                     std::all_of(sheet.begin(), sheet.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; });
  if (plain) return sheet + "!";
  std::string quoted = "'";
  for (char c : sheet) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'!";
}

}  // namespace

std::string BlockAddress(int row1, int col1, int row2, int col2, const std::string& sheet) {
  // The corners may come in any order. Swapping orders them, so (5,4,2,2) becomes rows 2 to 5 and
  // columns B to D, which gives "$B$2:$D$5".
  if (row1 > row2) std::swap(row1, row2);
  if (col1 > col2) std::swap(col1, col2);
  // Whole rows are tested first, so a block covering the whole sheet is written as rows: "1:" and
  // then the last row number.
  const bool wholeRows = col1 == 1 && col2 == dvp::xl::kMaxColumns;
  const bool wholeColumns = row1 == 1 && row2 == dvp::xl::kMaxRows;
  std::string a;
  if (wholeRows) {
    a = std::to_string(row1) + ":" + std::to_string(row2);
  } else if (wholeColumns) {
    a = dvp::xl::ColumnLetters(col1) + ":" + dvp::xl::ColumnLetters(col2);
  } else {
    a = '$';
    a += dvp::xl::ColumnLetters(col1);
    a += '$';
    a += std::to_string(row1);
    // A single cell gets no second corner: (7,3,7,3) gives "$C$7".
    if (row1 != row2 || col1 != col2) {
      a += ":$";
      a += dvp::xl::ColumnLetters(col2);
      a += '$';
      a += std::to_string(row2);
    }
  }
  return sheet.empty() ? a : SheetPrefix(sheet) + a;
}

}  // namespace dvq
