// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the terrain surface of the last export reported, which the add-in keeps for its host:
// the figures ("surface: ...", "volume against datum ...") and notes about the data (points at
// the plan position of an earlier one, crossing breaklines, what the maximum edge left out, the
// LandXML file written).
#include <ostream>
#include <string>
#include <vector>

namespace host {

struct SurfaceReport {
  std::vector<std::string> figures, notes;
};

// Takes the report from the loaded add-in (empty when it is not loaded or made no surface).
SurfaceReport TakeSurfaceReport();

// Prints the figures as they are, one a line, then each note as "[surface] NOTE".
void PrintSurfaceReport(std::ostream& out);

}  // namespace host
