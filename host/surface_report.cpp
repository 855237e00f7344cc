// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface_report.h"

#include "addin_report.h"

namespace host {

SurfaceReport TakeSurfaceReport() {
  return {AddinReportLines("DorvaneSurfaceFigures"), AddinReportLines("DorvaneSurfaceNotes")};
}

void PrintSurfaceReport(std::ostream& out) {
  // The report is fetched once, so the figures and notes printed here come from the same call;
  // only the notes get the "[surface] " prefix.
  const SurfaceReport r = TakeSurfaceReport();
  for (const auto& line : r.figures) out << line << "\n";
  for (const auto& line : r.notes) out << "[surface] " << line << "\n";
}

}  // namespace host
