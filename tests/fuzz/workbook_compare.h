// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Comparing what two readings of a workbook hold, for the round-trip harnesses.
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "xlsx/workbook_model.h"

#include "core/utf8.h"

namespace dvfuzz {

inline std::string CellName(int row, int col) {
  std::string name = "R";   // appended piece by piece: g++ 12 warns wrongly on "R" + to_string
  name += std::to_string(row);
  name += 'C';
  name += std::to_string(col);
  return name;
}

// A text as a writer that keeps only well-formed UTF-8 writes it: every byte that starts no
// well-formed sequence becomes U+FFFD (a part of a package must be UTF-8).
inline dvp::Value AsWritten(const dvp::Value& v) {
  if (!v.isText()) return v;
  const std::string& t = v.text();
  std::string out;
  for (size_t i = 0; i < t.size();) dvp::AppendUtf8(out, dvp::NextUtf8(t, i));
  return dvp::Value(out);
}

// A cell's value as a finding shows it.
inline std::string Shown(const dvp::Value& v) {
  if (v.isNumber()) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "number %.17g", v.number());
    return buf;
  }
  if (v.isBoolean()) return v.boolean() ? "TRUE" : "FALSE";
  if (v.isText()) return "text \"" + v.text() + "\"";
  return "nothing";
}

// Fails when the two sheets do not hold the same values in the same cells (texts compared as
// they are written: see AsWritten).
inline void ExpectSameCells(const dvp::xl::GridSheet& a, const dvp::xl::GridSheet& b, const std::string& what) {
  const auto& ga = a.Grid();
  const auto& gb = b.Grid();
  auto ia = ga.begin(), ib = gb.begin();
  for (;;) {
    while (ia != ga.end() && ia->second.isEmpty()) ++ia;
    while (ib != gb.end() && ib->second.isEmpty()) ++ib;
    if (ia == ga.end() || ib == gb.end()) break;
    const int row = dvp::xl::GridSheet::KeyRow(ia->first), col = dvp::xl::GridSheet::KeyColumn(ia->first);
    if (ia->first != ib->first)
      Fail(what + ": cell " + CellName(row, col) + " of sheet '" + a.SheetName() + "' was lost or moved");
    if (!(AsWritten(ia->second) == AsWritten(ib->second))) 
      Fail(what + ": cell " + CellName(row, col) + " of sheet '" + a.SheetName() + "' changed from " +
           Shown(ia->second) + " to " + Shown(ib->second));
    ++ia, ++ib;
  }
  if (ia != ga.end() || ib != gb.end()) Fail(what + ": sheet '" + a.SheetName() + "' gained or lost cells");
}

}  // namespace dvfuzz
