// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The triangulation in plan as plain arrays, shared by the contour tracer, the figures and the
// point location.
//
// Triangle t has the vertices corner[t][0..2], counter-clockwise in plan; neighbour[t][i] is
// the triangle across the edge opposite corner i (from corner i+1 to corner i+2), or
// kNoTriangle on the convex hull. `kept` marks the triangles of the surface: all of them unless
// a maximum edge dropped some; dropped triangles stay in the arrays so that a walk can still
// cross them to find a position. `breakline_sides` marks the edges the breaklines forced.
#include <array>
#include <cstdint>
#include <vector>

#include "dvt/surface.h"
#include "locator.h"
#include "triangle_grid.h"

namespace dvt::detail {

inline constexpr int kNoTriangle = -1;

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::array<int, 3>> corner;
  std::vector<std::array<int, 3>> neighbour;
  std::vector<std::uint8_t> kept;
  // Bit i set: the edge opposite corner i lies along a breakline.
  std::vector<std::uint8_t> breakline_sides;

  int size() const { return static_cast<int>(corner.size()); }
  // The triangle across edge i of t when it belongs to the surface, else kNoTriangle.
  int KeptNeighbour(int t, int i) const {
    const int n = neighbour[t][i];
    return n != kNoTriangle && kept[n] ? n : kNoTriangle;
  }
  // The edge index of `n`'s side shared with t (n must be a neighbour of t).
  int EdgeTowards(int n, int t) const {
    return neighbour[n][0] == t ? 0 : neighbour[n][1] == t ? 1 : 2;
  }
};

struct SurfaceData {
  SurfaceProblem problem = SurfaceProblem::kNone;
  int point_count = 0;
  Mesh mesh;
  std::vector<Triangle> triangles;  // the kept triangles, in mesh order
  SurfaceReport report;
  Locator locator;
  // For a surface made of given triangles (Surface::FromTriangles), which need not cover their
  // convex hull: positions are found in this grid instead of by a walk.
  TriangleGrid grid;
};

inline int Next(int i) { return i == 2 ? 0 : i + 1; }
inline int Prev(int i) { return i == 0 ? 2 : i - 1; }

}  // namespace dvt::detail
