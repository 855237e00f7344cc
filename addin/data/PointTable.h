// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The point table: the add-in's one in-memory copy of the points the next export draws, and the
// worksheet range they were read from.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dvp/spreadsheet.h"

namespace dv {

struct PointRecord {
  std::string ID;
  double X = 0, Y = 0, Z = 0;
  std::string Description;
};

// Points[1..PointCount]; Points[0] is a placeholder that is never read.
extern std::vector<PointRecord> Points;
extern std::int32_t PointCount;
extern std::optional<dvp::xl::Range> DataArea;   // none: no data area defined
extern std::string InputFileName;

// Back to the empty table: placeholder only, PointCount 0, no data area.
void ClearPointTable();

}  // namespace dv
