// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reports the add-in keeps for its host (lines of text behind an exported function of the loaded
// add-in library, which asking takes): the text import's skipped lines, where the reading of a data
// area stopped, the terrain surface's figures and notes.
#include <functional>
#include <string>
#include <vector>

namespace host {

// A function that takes the report `symbol` of the loaded add-in; empty when the add-in is not
// loaded (ask again after the add-in's object was created) or has no such report.
std::function<std::string()> AddinReportSource(const char* symbol);

// The report's lines, taken now; none when there is no such report.
std::vector<std::string> AddinReportLines(const char* symbol);

}  // namespace host
