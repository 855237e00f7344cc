// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding the triangle under a plan position among triangles that need not form one
// triangulation (a surface read back from a drawing: pieces with holes, gaps, overlaps): a grid
// of cells, each listing the triangles whose box reaches into it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace dvt::detail {

struct Mesh;

class TriangleGrid {
 public:
  void Build(const Mesh& mesh);
  bool Empty() const { return cols_ == 0; }
  // A triangle whose closure holds (x, y), or kNoTriangle; where several do (an overlap or a
  // shared edge), the one listed first.
  int Locate(const Mesh& mesh, double x, double y) const;

 private:
  bool CellOf(double x, double y, int& col, int& row) const;
  double x0_ = 0, y0_ = 0, cell_w_ = 1, cell_h_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<std::uint32_t> first_;   // per cell, its range in `entries_` (cells + 1 bounds)
  std::vector<int> entries_;
};

}  // namespace dvt::detail
