// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the triangle under a plan position: a grid of cells over the triangulation, each
// holding a triangle near it, and a walk from there across the triangles towards the position.
#include <cstddef>
#include <vector>

namespace dvt::detail {

struct Mesh;

class Locator {
 public:
  void Build(const Mesh& mesh);
  // The triangle (of the whole triangulation, kept or not) whose closure holds (x, y), or
  // kNoTriangle outside the convex hull.
  int Locate(const Mesh& mesh, double x, double y) const;

 private:
  int Walk(const Mesh& mesh, int start, double x, double y) const;
  int Scan(const Mesh& mesh, double x, double y) const;
  std::size_t Cell(double x, double y) const;
  double x0_ = 0, y0_ = 0, cell_w_ = 1, cell_h_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<int> start_;  // per cell, a triangle to start the walk from
};

}  // namespace dvt::detail
