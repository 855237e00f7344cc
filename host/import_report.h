#pragma once
// The text import's note of the lines it skipped, which the add-in keeps for its host: printed
// after the run, so that no point line is left out without a word.
#include <functional>
#include <ostream>
#include <string>

namespace host {

// The add-in's note of the lines its text imports skipped since it was last asked ("FILE:
// skipped N of M lines (...): lines a, b, c", one a line); asking takes the note. Empty when the
// add-in is not loaded yet (ask again after the add-in's object was created).
std::function<std::string()> ImportReportSource();

// Prints "[import] FILE: skipped N of M lines (...): lines a, b, c" for every text
// import of the run that skipped lines; nothing when none did or the add-in is not loaded.
void PrintImportReport(std::ostream& out);

}  // namespace host
