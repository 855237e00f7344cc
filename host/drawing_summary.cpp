// SPDX-License-Identifier: GPL-3.0-or-later
// Counting what a DXF drawing holds.
#include "drawing_summary.h"

#include <sstream>

#include "dvp/error.h"

namespace host {

DrawingSummary SummarizeDrawing(const std::filesystem::path& dxf) {
  try {
    // Only PlatformError is caught; any other exception reaches the caller.
    return dvp::cad::ReadDrawingContents(dxf);
  } catch (const dvp::PlatformError&) {
    // An empty summary, which DescribeDrawing prints as "0 entities; 0 layers ()".
    return {};
  }
}

std::string DescribeDrawing(const DrawingSummary& s) {
  std::ostringstream o;
  long total = 0;
  // The total sums every type. For example {POINT: 3, TEXT: 3} gives "6 entities (3 POINT, 3
  // TEXT)", with the types in the container's order.
  for (const auto& [k, n] : s.entities) total += n;
  o << total << " entities";
  if (!s.entities.empty()) {
    o << " (";
    bool first = true;
    for (const auto& [k, n] : s.entities) {
      o << (first ? "" : ", ") << n << " " << k;
      first = false;
    }
    o << ")";
  }
  o << "; " << s.layers.size() << " layers (";
  for (std::size_t i = 0; i < s.layers.size(); ++i) o << (i ? ", " : "") << s.layers[i];
  o << ")";
  // The mesh counts appear only when a POLYFACE type was counted, even if that count is zero.
  if (s.entities.count("POLYFACE")) o << "; polyface mesh: " << s.meshVertices << " vertices, " << s.meshFaces << " faces";
  return o.str();
}

}  // namespace host
