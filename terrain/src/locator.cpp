// SPDX-License-Identifier: GPL-3.0-or-later
#include "locator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>

#include "mesh.h"
#include "predicates.h"

namespace dvt::detail {

namespace {

// About one cell per vertex: a walk from a cell's triangle then takes a few steps.
constexpr double kCellsPerTriangle = 0.5;

// Whether (x, y) lies strictly beyond edge i of t (right of the counter-clockwise edge).
bool Beyond(const Mesh& mesh, int t, int i, double x, double y) {
  const Vertex& a = mesh.vertices[mesh.corner[t][Next(i)]];
  const Vertex& b = mesh.vertices[mesh.corner[t][Prev(i)]];
  return Orientation(a.x, a.y, b.x, b.y, x, y) < 0;
}

}  // namespace

void Locator::Build(const Mesh& mesh) {
  start_.clear();
  cols_ = rows_ = 0;
  if (mesh.size() == 0) return;
  // A triangle at each vertex, and the extent of the vertices that have one.
  std::vector<int> at(mesh.vertices.size(), kNoTriangle);
  for (int t = 0; t < mesh.size(); ++t)
    for (int v : mesh.corner[t])
      if (at[v] == kNoTriangle) at[v] = t;
  double x1 = 0, y1 = 0;
  bool any = false;
  for (std::size_t v = 0; v < at.size(); ++v) {
    if (at[v] == kNoTriangle) continue;
    const Vertex& p = mesh.vertices[v];
    x0_ = any ? std::min(x0_, p.x) : p.x, x1 = any ? std::max(x1, p.x) : p.x;
    y0_ = any ? std::min(y0_, p.y) : p.y, y1 = any ? std::max(y1, p.y) : p.y;
    any = true;
  }
  // Square cells where the extent allows; a very long thin site gets one row or column.
  const double target = std::max(1.0, kCellsPerTriangle * mesh.size());
  const double w = x1 - x0_, h = y1 - y0_;
  cols_ = static_cast<int>(std::clamp(std::round(std::sqrt(target * w / h)), 1.0, target));
  rows_ = static_cast<int>(std::clamp(std::round(target / cols_), 1.0, target));
  cell_w_ = w / cols_;
  cell_h_ = h / rows_;
  start_.assign(static_cast<std::size_t>(cols_) * rows_, kNoTriangle);
  for (std::size_t v = 0; v < at.size(); ++v) {
    if (at[v] == kNoTriangle) continue;
    int& s = start_[Cell(mesh.vertices[v].x, mesh.vertices[v].y)];
    if (s == kNoTriangle) s = at[v];
  }
  // Cells without a vertex take the triangle of the nearest cell that has one (breadth first).
  std::deque<std::size_t> queue;
  for (std::size_t c = 0; c < start_.size(); ++c)
    if (start_[c] != kNoTriangle) queue.push_back(c);
  while (!queue.empty()) {
    const std::size_t c = queue.front();
    queue.pop_front();
    const int col = static_cast<int>(c % cols_), row = static_cast<int>(c / cols_);
    const int dc[4] = {1, -1, 0, 0}, dr[4] = {0, 0, 1, -1};
    for (int k = 0; k < 4; ++k) {
      const int nc = col + dc[k], nr = row + dr[k];
      if (nc < 0 || nr < 0 || nc >= cols_ || nr >= rows_) continue;
      const std::size_t n = static_cast<std::size_t>(nr) * cols_ + nc;
      if (start_[n] == kNoTriangle) {
        start_[n] = start_[c];
        queue.push_back(n);
      }
    }
  }
}

std::size_t Locator::Cell(double x, double y) const {
  // Clamped before the conversion, so far-away positions stay in range.
  const double c = std::clamp(std::floor((x - x0_) / cell_w_), 0.0, cols_ - 1.0);
  const double r = std::clamp(std::floor((y - y0_) / cell_h_), 0.0, rows_ - 1.0);
  return static_cast<std::size_t>(r) * cols_ + static_cast<std::size_t>(c);
}

int Locator::Locate(const Mesh& mesh, double x, double y) const {
  if (start_.empty()) return kNoTriangle;
  return Walk(mesh, start_[Cell(x, y)], x, y);
}

// A visibility walk: leave the triangle through an edge the position lies beyond, until there
// is none. The edge tested first changes pseudo-randomly and the edge just crossed is not
// tested again; a constrained triangulation is not Delaunay, and a walk with a fixed order
// could circle there. Should a walk still run long, a scan decides.
int Locator::Walk(const Mesh& mesh, int t, double x, double y) const {
  std::uint32_t state = 0x9e3779b9u ^ static_cast<std::uint32_t>(t);
  int previous = kNoTriangle;
  const long limit = 4L * mesh.size() + 16;
  for (long step = 0; step < limit; ++step) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const int first = static_cast<int>(state % 3);
    int next = t;
    for (int j = 0; j < 3; ++j) {
      const int i = (first + j) % 3;
      const int n = mesh.neighbour[t][i];
      if (n == previous && n != kNoTriangle) continue;
      if (Beyond(mesh, t, i, x, y)) {
        if (n == kNoTriangle) return kNoTriangle;  // outside the convex hull
        next = n;
        break;
      }
    }
    if (next == t) return t;
    previous = t;
    t = next;
  }
  return Scan(mesh, x, y);
}

int Locator::Scan(const Mesh& mesh, double x, double y) const {
  for (int t = 0; t < mesh.size(); ++t)
    if (!Beyond(mesh, t, 0, x, y) && !Beyond(mesh, t, 1, x, y) && !Beyond(mesh, t, 2, x, y)) return t;
  return kNoTriangle;
}

}  // namespace dvt::detail
