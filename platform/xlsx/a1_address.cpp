// SPDX-License-Identifier: GPL-3.0-or-later
// Column letters and A1-style references.
#include "xlsx/a1_address.h"

#include <cctype>
#include <string_view>

#include "dvp/spreadsheet.h"

namespace dvp::xl {

// Works as bijective base 26, taking 1 off before each step so that 26 gives "Z" and not "A@"; for
// 28, r = 27 % 26 = 1 gives "B", column becomes 27 / 26 = 1, then r = 0 gives "A", so the result
// is "AB". Numbers outside 1..kMaxColumns give an empty string.
std::string ColumnLetters(int column) {
  if (column < 1 || column > kMaxColumns) return "";
  std::string s;
  while (column > 0) {
    int r = (column - 1) % 26;
    s.insert(s.begin(), static_cast<char>('A' + r));
    column = (column - 1) / 26;
  }
  return s;
}

int ColumnNumber(const std::string& letters) {
  // Refusing more than three letters keeps n small enough that the loop cannot overflow; "ab"
  // gives 1 * 26 + 2 = 28, and a result past kMaxColumns gives 0, as malformed letters do.
  if (letters.empty() || letters.size() > 3) return 0;
  int n = 0;
  for (char ch : letters) {
    char u = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (u < 'A' || u > 'Z') return 0;
    n = n * 26 + (u - 'A' + 1);
  }
  return n <= kMaxColumns ? n : 0;
}

namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// One side of a reference: optional "$", letters, optional "$", digits; either part may be
// missing (a whole column or a whole row), not both. 0 stands for a missing part.
struct Corner {
  int row = 0, col = 0;
};

// Letters are read first and their "$" is kept only when digits follow it; the rest of the text
// must be digits, so "A1B" or a trailing blank fails.
std::optional<Corner> ParseCorner(std::string_view s) {
  Corner c;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') ++i;
  std::size_t lettersStart = i;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
  if (i > lettersStart) {
    c.col = ColumnNumber(std::string(s.substr(lettersStart, i - lettersStart)));
    if (c.col == 0) return std::nullopt;
    if (i < s.size() && s[i] == '$') {
      ++i;
      if (i == s.size()) return std::nullopt;   // "A$" names no row
    }
  }
  std::size_t digitsStart = i;
  long row = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
    row = row * 10 + (s[i] - '0');
    // The limit is checked at every digit, so a long run of digits stops before `row` can
    // overflow.
    if (row > kMaxRows) return std::nullopt;
    ++i;
  }
  if (i != s.size()) return std::nullopt;
  if (i > digitsStart) {
    // A row of 0, as in "A0", is no row.
    if (row < 1) return std::nullopt;
    c.row = static_cast<int>(row);
  }
  // Both parts missing, as in "" or "$", makes no corner.
  if (c.row == 0 && c.col == 0) return std::nullopt;
  return c;
}

}  // namespace

std::optional<Block> ParseA1(const std::string& reference) {
  std::string_view s = Trim(reference);
  if (s.empty()) return std::nullopt;
  std::size_t colon = s.find(':');
  // Without a colon, substr(0, npos) takes the whole text and `b` stays a copy of `a`, so "C7"
  // gives the one-cell block C7:C7.
  std::optional<Corner> a = ParseCorner(s.substr(0, colon));
  if (!a) return std::nullopt;
  std::optional<Corner> b = a;
  if (colon != std::string_view::npos) {
    b = ParseCorner(s.substr(colon + 1));
    if (!b) return std::nullopt;
  }
  // Two cells make a block; two columns without rows or two rows without columns span the whole
  // sheet the other way; any other mix is refused.
  bool aCell = a->row && a->col, bCell = b->row && b->col;
  Block blk;
  if (aCell && bCell) {
    blk = {a->row, a->col, b->row, b->col};
  } else if (!a->row && !b->row) {             // whole columns, "B:D" (a lone "B" is no reference)
    if (colon == std::string_view::npos) return std::nullopt;
    blk = {1, a->col, kMaxRows, b->col};
  } else if (!a->col && !b->col) {             // whole rows, "2:5"
    if (colon == std::string_view::npos) return std::nullopt;
    blk = {a->row, 1, b->row, kMaxColumns};
  } else {
    return std::nullopt;                       // "A1:C" and the like
  }
  // Corners are put in order, so "D5:B2" gives rows 2..5 and columns 2..4, as Block requires.
  if (blk.row1 > blk.row2) std::swap(blk.row1, blk.row2);
  if (blk.col1 > blk.col2) std::swap(blk.col1, blk.col2);
  return blk;
}

std::optional<QualifiedReference> SplitSheetName(const std::string& text) {
  std::string_view s = Trim(text);
  if (!s.empty() && s.front() == '=') s = Trim(s.substr(1));
  QualifiedReference q;
  if (!s.empty() && s.front() == '\'') {
    std::size_t i = 1;
    // Inside quotes a doubled quote stands for one: "'It''s'!A1" gives the sheet "It's" and the
    // reference "A1".
    for (;; ++i) {
      if (i >= s.size()) return std::nullopt;
      if (s[i] == '\'') {
        if (i + 1 < s.size() && s[i + 1] == '\'') {
          q.sheet += '\'';
          ++i;
          continue;
        }
        break;
      }
      q.sheet += s[i];
    }
    // The closing quote must be followed at once by "!", and '' alone names no sheet.
    if (i + 1 >= s.size() || s[i + 1] != '!' || q.sheet.empty()) return std::nullopt;
    q.reference = std::string(s.substr(i + 2));
  } else if (std::size_t bang = s.rfind('!'); bang != std::string_view::npos) {
    q.sheet = std::string(Trim(s.substr(0, bang)));
    if (q.sheet.empty() || q.sheet.front() == '[') return std::nullopt;
    q.reference = std::string(s.substr(bang + 1));
  } else {
    q.reference = std::string(s);
  }
  // This also refuses a quoted name holding "[".
  if (q.sheet.find('[') != std::string::npos) return std::nullopt;   // another workbook
  return q;
}

bool SameSheetName(const std::string& a, const std::string& b) {
  // Names of different byte lengths never match; otherwise std::tolower compares byte by byte.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

void ThrowOutsideSheet() {
  throw PlatformError("Application-defined or object-defined error", kErrApplicationDefined);
}

void ThrowSubscript() { throw PlatformError("Subscript out of range", kErrSubscript); }

}  // namespace dvp::xl
