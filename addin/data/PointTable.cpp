// SPDX-License-Identifier: GPL-3.0-or-later
// The point table's module-wide storage: it lives as long as the library stays loaded.
#include "data/PointTable.h"

namespace dv {

std::vector<PointRecord> Points(1);
std::int32_t PointCount = 0;
std::optional<dvp::xl::Range> DataArea;
std::string InputFileName;

void ClearPointTable() {
  Points.assign(1, PointRecord{});
  Points.shrink_to_fit();
  PointCount = 0;
  DataArea.reset();
}

}  // namespace dv
