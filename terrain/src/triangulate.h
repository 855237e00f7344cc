// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The constrained Delaunay triangulation of the usable points and the breakline segments.
#include <vector>

#include "mesh.h"

namespace dvt::detail {

struct TriangulationResult {
  int dimension = -1;       // 2 for a triangulation; less when the points are collinear or fewer than 3
  int distinct_points = 0;  // usable points at distinct plan positions
  // For each point the point whose plan position it takes: itself for the first point at a
  // position, that first one for a later point, -1 for a point that was not usable.
  std::vector<int> first;
};

// Triangulates the `usable` points of mesh.vertices with the breaklines as constraints. Reports
// later points at a position already taken, breaklines without two distinct positions and the
// crossings of breaklines; fills mesh.corner, mesh.neighbour and mesh.kept (all kept), and
// appends the crossing points to mesh.vertices.
TriangulationResult Triangulate(Mesh& mesh, const std::vector<int>& usable, const std::vector<Breakline>& breaklines,
                                SurfaceReport& report);

}  // namespace dvt::detail
