// SPDX-License-Identifier: GPL-3.0-or-later
#include "import_report.h"

#include "addin_report.h"

namespace host {

namespace {

// Prints each line of the add-in's report `symbol` after `tag`.
void PrintReport(std::ostream& out, const char* symbol, const char* tag) {
  for (const std::string& line : AddinReportLines(symbol)) out << tag << " " << line << "\n";
}

}  // namespace

std::function<std::string()> ImportReportSource() { return AddinReportSource("DorvaneImportReport"); }

void PrintImportReport(std::ostream& out) { PrintReport(out, "DorvaneImportReport", "[import]"); }

void PrintDataAreaReport(std::ostream& out) { PrintReport(out, "DorvaneDataAreaReport", "[data]"); }

}  // namespace host
