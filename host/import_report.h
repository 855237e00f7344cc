#pragma once
// The text import's note of the lines it skipped, which the add-in keeps for its host: printed
// after the run, so that no point line is left out without a word.
#include <ostream>

namespace host {

// Prints "[import] FILE: skipped N of M lines (...): lines a, b, c" for every text
// import of the run that skipped lines; nothing when none did or the add-in is not loaded.
void PrintImportReport(std::ostream& out);

}  // namespace host
