// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Breaklines: lines the surface must follow (kerbs, ditches, toes and tops of slopes), given as
// runs of survey points.
#include <span>
#include <string>
#include <vector>

namespace dvt {

struct Breakline {
  std::string code;          // the point description that made it (also its name in LandXML)
  std::vector<int> points;   // indices of its points in the point arrays, in line order
};

// Joins the points whose description equals one of `codes` (exactly, case and blanks included)
// into breaklines: consecutive rows with the same such description form one breakline, in row
// order; a row with any other description ends it, and the next row with that code starts a new
// one. A run of a single row is returned too (the surface reports it as too short). Breaklines
// come in the order of their first row.
std::vector<Breakline> GroupBreaklines(std::span<const std::string> descriptions,
                                       std::span<const std::string> codes);

}  // namespace dvt
