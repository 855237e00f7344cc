#pragma once
// The constrained Delaunay triangulation of the usable points and the breakline segments.
#include <vector>

#include "mesh.h"

namespace dvt::detail {

struct BreaklineRun {
  int breakline = 0;        // index into the caller's breaklines
  std::vector<int> points;  // usable, distinct consecutive vertex numbers (at least two)
};

struct TriangulationResult {
  int dimension = 0;  // 2 for a triangulation; less when the points are collinear or fewer than 3
  std::vector<BreaklineCrossing> crossings;
};

// Triangulates `insert` (vertex numbers of mesh.vertices at distinct plan positions) with the
// runs as constraints. Fills mesh.corner, mesh.neighbour and mesh.kept (all kept), and appends
// the crossing points to mesh.vertices.
TriangulationResult Triangulate(Mesh& mesh, const std::vector<int>& insert, const std::vector<BreaklineRun>& runs);

}  // namespace dvt::detail
