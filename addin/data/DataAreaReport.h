// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the data-area check tells the user beyond its pass or fail: what a cell holds, and, for
// the host, where the reading of the points stopped while rows below still hold values (see
// TakeDataAreaReport in frmMain.h).
#include <string>

#include "dvp/spreadsheet.h"

namespace dv {

// The rest of a sentence that starts with a cell's address, saying what the cell holds:
// "holds the text "n/a"", "holds the Boolean value TRUE", "holds the error value #N/A", "is
// blank", or what the sheet knows of a blank cell ("holds a formula whose result ...").
std::string WhatCellHolds(const dvp::xl::Range& cell);

// Whether a cell of the X, Y or Z columns may explain why no row of numbers was found: a number
// stored as text, an error value, a Boolean, or a blank cell the sheet knows more of.
bool IsClue(const dvp::xl::Range& cell);

// The address of a range relative to its sheet, as a user reads it ("B:D", "B2:D40").
std::string Where(const dvp::xl::Range& range);

// Notes for the host that the reading of `picked` (range rows `first` to `last` read) stopped at
// `stop`, when `offending` (a cell that is no number stopped it) or when rows below it still
// hold values: "Points!B2:D251: 250 points; the reading stopped at B252, which holds the text
// "n/a"; 949 rows from 252 to 1200 hold values that were not read".
void NoteWhereTheDataEnded(const dvp::xl::Range& picked, int first, int last, const dvp::xl::Range& stop,
                           bool offending);

}  // namespace dv
