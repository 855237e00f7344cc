// SPDX-License-Identifier: GPL-3.0-or-later
#include "triangle_grid.h"

#include <algorithm>
#include <cmath>

#include "mesh.h"
#include "predicates.h"

namespace dvt::detail {

namespace {

// About two triangles a cell; a grid whose lists would hold more than this many entries a
// triangle (large triangles over fine cells) is made coarser.
constexpr double kTrianglesPerCell = 2;
constexpr std::size_t kMaxEntriesPerTriangle = 16;

// Inclusive range of columns and rows covered by a triangle's bounding box.
struct CellRange {
  int c0, c1, r0, r1;
};

}  // namespace

bool TriangleGrid::CellOf(double x, double y, int& col, int& row) const {
  const double c = std::floor((x - x0_) / cell_w_), r = std::floor((y - y0_) / cell_h_);
  // The negated test also rejects NaN; a floor equal to cols_ or rows_ is accepted and folded into
  // the last cell, which covers positions on the far edge.
  if (!(c >= 0 && r >= 0 && c < cols_ + 1.0 && r < rows_ + 1.0)) return false;
  // The far edge of the extent belongs to the last cell.
  col = std::min(static_cast<int>(c), cols_ - 1);
  row = std::min(static_cast<int>(r), rows_ - 1);
  return true;
}

void TriangleGrid::Build(const Mesh& mesh) {
  // Cleared first, so with no triangles cols_ stays 0 and Empty() is true.
  cols_ = rows_ = 0;
  first_.clear();
  entries_.clear();
  const int n = mesh.size();
  if (n == 0) return;
  double x1 = 0, y1 = 0;
  bool any = false;
  // The extent covers only vertices that some triangle uses, so stray vertices do not widen the
  // grid.
  for (int t = 0; t < n; ++t)
    for (int v : mesh.corner[t]) {
      const Vertex& p = mesh.vertices[v];
      x0_ = any ? std::min(x0_, p.x) : p.x, x1 = any ? std::max(x1, p.x) : p.x;
      y0_ = any ? std::min(y0_, p.y) : p.y, y1 = any ? std::max(y1, p.y) : p.y;
      any = true;
    }
  const double w = x1 - x0_, h = y1 - y0_;
  double target = std::max(1.0, n / kTrianglesPerCell);
  for (;;) {
    // With 100 triangles, target is 50; an extent of 200 by 50 gives round(sqrt(200)) = 14 columns
    // and round(50/14) = 4 rows, cells of about 14.3 by 12.5.
    cols_ = static_cast<int>(std::clamp(std::round(std::sqrt(target * (w > 0 ? w : 1) / (h > 0 ? h : 1))), 1.0, target));
    rows_ = static_cast<int>(std::clamp(std::round(target / cols_), 1.0, target));
    cell_w_ = w > 0 ? w / cols_ : 1;
    cell_h_ = h > 0 ? h / rows_ : 1;
    std::size_t total = 0;
    // Counting stops once the total passes the limit, because that already decides a coarser grid.
    for (int t = 0; t < n && total <= kMaxEntriesPerTriangle * n; ++t) {
      int c0 = cols_, c1 = -1, r0 = rows_, r1 = -1;
      for (int v : mesh.corner[t]) {
        int c = 0, r = 0;
        CellOf(mesh.vertices[v].x, mesh.vertices[v].y, c, r);
        c0 = std::min(c0, c), c1 = std::max(c1, c), r0 = std::min(r0, r), r1 = std::max(r1, r);
      }
      total += static_cast<std::size_t>(c1 - c0 + 1) * static_cast<std::size_t>(r1 - r0 + 1);
    }
    if (total <= kMaxEntriesPerTriangle * static_cast<std::size_t>(n) || target <= 1) break;
    // Each pass takes a quarter of the cells, roughly halving both directions, until the lists fit
    // or a single cell remains.
    target = std::max(1.0, target / 4);
  }

  // Counted, then filled: one array for all lists.
  std::vector<CellRange> ranges(static_cast<std::size_t>(n));
  // One bound more than cells: counts go into slot cell+1, so after the running sum cell c owns
  // entries first_[c] to first_[c+1].
  first_.assign(static_cast<std::size_t>(cols_) * rows_ + 1, 0);
  for (int t = 0; t < n; ++t) {
    CellRange& cr = ranges[static_cast<std::size_t>(t)];
    cr = {cols_, -1, rows_, -1};
    for (int v : mesh.corner[t]) {
      int c = 0, r = 0;
      CellOf(mesh.vertices[v].x, mesh.vertices[v].y, c, r);
      cr.c0 = std::min(cr.c0, c), cr.c1 = std::max(cr.c1, c), cr.r0 = std::min(cr.r0, r), cr.r1 = std::max(cr.r1, r);
    }
    for (int r = cr.r0; r <= cr.r1; ++r)
      for (int c = cr.c0; c <= cr.c1; ++c) ++first_[static_cast<std::size_t>(r) * cols_ + c + 1];
  }
  for (std::size_t k = 1; k < first_.size(); ++k) first_[k] += first_[k - 1];
  entries_.resize(first_.back());
  // Each cell's write position starts at its bound; triangles are written in ascending order,
  // which makes the lowest-numbered triangle the one Locate returns first.
  std::vector<std::uint32_t> fill(first_.begin(), first_.end() - 1);
  for (int t = 0; t < n; ++t) {
    const CellRange& cr = ranges[static_cast<std::size_t>(t)];
    for (int r = cr.r0; r <= cr.r1; ++r)
      for (int c = cr.c0; c <= cr.c1; ++c) entries_[fill[static_cast<std::size_t>(r) * cols_ + c]++] = t;
  }
}

int TriangleGrid::Locate(const Mesh& mesh, double x, double y) const {
  int col = 0, row = 0;
  if (cols_ == 0 || !CellOf(x, y, col, row)) return kNoTriangle;
  const std::size_t cell = static_cast<std::size_t>(row) * cols_ + col;
  for (std::uint32_t k = first_[cell]; k < first_[cell + 1]; ++k) {
    const int t = entries_[k];
    const auto& c = mesh.corner[t];
    bool inside = true;
    for (int i = 0; i < 3 && inside; ++i) {
      const Vertex& a = mesh.vertices[c[i]];
      const Vertex& b = mesh.vertices[c[Next(i)]];
      // Not right of any counter-clockwise edge means inside the triangle or on its boundary; only
      // triangles in the position's own cell are tested.
      inside = Orientation(a.x, a.y, b.x, b.y, x, y) >= 0;
    }
    if (inside) return t;
  }
  return kNoTriangle;
}

}  // namespace dvt::detail
