// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting the surface into polyface meshes that fit their 16-bit numbers.
#include "export/TerrainMesh.h"

#include <algorithm>
#include <numeric>

namespace dv {

std::vector<MeshPiece> SplitIntoMeshes(std::span<const dvt::Vertex> vertices, std::span<const dvt::Triangle> triangles,
                                       int maxVertices, int maxFaces) {
  std::vector<MeshPiece> pieces;
  if (triangles.empty()) return pieces;
  std::vector<int> used(vertices.size(), 0);
  int usedCount = 0;
  for (const dvt::Triangle& t : triangles)
    for (int v : t)
      if (!used[static_cast<std::size_t>(v)]++) ++usedCount;

  std::vector<std::size_t> order(triangles.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const bool fits = usedCount <= maxVertices && triangles.size() <= static_cast<std::size_t>(maxFaces);
  if (!fits) {
    // Strips across the longer side of the site, so that a piece is compact and few vertices
    // lie on the seams.
    double x0 = vertices[static_cast<std::size_t>(triangles[0][0])].x, x1 = x0;
    double y0 = vertices[static_cast<std::size_t>(triangles[0][0])].y, y1 = y0;
    for (const dvt::Triangle& t : triangles)
      for (int v : t) {
        const dvt::Vertex& p = vertices[static_cast<std::size_t>(v)];
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
      }
    const bool alongX = x1 - x0 >= y1 - y0;
    std::vector<double> key(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      double sum = 0;
      for (int v : triangles[i]) sum += alongX ? vertices[static_cast<std::size_t>(v)].x : vertices[static_cast<std::size_t>(v)].y;
      key[i] = sum;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });
  }

  // Vertex numbers within the piece being filled; a stamp tells which piece set them.
  std::vector<std::int32_t> number(vertices.size(), 0);
  std::vector<std::int32_t> stamp(vertices.size(), -1);
  int piece = -1, count = 0;
  auto start = [&] {
    pieces.emplace_back();
    ++piece;
    count = 0;
  };
  auto numberOf = [&](int v) {
    const auto i = static_cast<std::size_t>(v);
    if (stamp[i] != piece) {
      stamp[i] = piece;
      number[i] = ++count;
      const dvt::Vertex& p = vertices[i];
      pieces.back().vertices.insert(pieces.back().vertices.end(), {p.x, p.y, p.z});
    }
    return static_cast<std::int16_t>(number[i]);
  };
  if (fits) {
    // Vertices in their own order, as the points were listed.
    start();
    for (std::size_t v = 0; v < vertices.size(); ++v)
      if (used[v]) numberOf(static_cast<int>(v));
  }
  for (std::size_t k : order) {
    const dvt::Triangle& t = triangles[k];
    if (piece < 0) {
      start();
    } else if (!fits) {
      int fresh = 0;
      for (int v : t) fresh += stamp[static_cast<std::size_t>(v)] != piece;
      if (count + fresh > maxVertices || pieces.back().faces.size() / 4 >= static_cast<std::size_t>(maxFaces)) start();
    }
    const std::int16_t a = numberOf(t[0]), b = numberOf(t[1]), c = numberOf(t[2]);
    pieces.back().faces.insert(pieces.back().faces.end(), {a, b, c, 0});
  }
  return pieces;
}

}  // namespace dv
