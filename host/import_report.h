// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the add-in keeps for its host about points it did not read, printed after the run so
// that no point line or row is left out without a word.
#include <functional>
#include <ostream>
#include <string>

namespace host {

// The add-in's note of the lines its text imports skipped since it was last asked ("FILE:
// skipped N of M lines (...): lines a, b, c", one a line); asking takes the note. Empty when the
// add-in is not loaded yet (ask again after the add-in's object was created).
std::function<std::string()> ImportReportSource();

// Prints "[import] FILE: skipped N of M lines (...): lines a, b, c" for every text
// import of the run that skipped lines (and "[import] FILE: not UTF-8 ...; read as
// Windows-1252" for a file in the legacy code page); nothing when none did or the add-in is not
// loaded.
void PrintImportReport(std::ostream& out);

// Prints "[data] SHEET!B2:D251: 250 points; the reading stopped at B252, which holds ...; N rows
// from 253 to 1200 hold values that were not read" for every data area of the run whose reading
// stopped above the end of the picked range.
void PrintDataAreaReport(std::ostream& out);

}  // namespace host
