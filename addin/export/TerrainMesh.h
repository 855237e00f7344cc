// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The surface's triangles as polyface meshes: a mesh numbers its vertices with 16-bit integers
// and counts its vertices and faces in 16-bit fields, so a surface beyond either limit is drawn
// as several meshes, each over a strip of the site (the vertices along the seams are in both).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "dvt/surface.h"

namespace dv {

inline constexpr int kMaxMeshVertices = 32767;
inline constexpr int kMaxMeshFaces = 32767;

struct MeshPiece {
  std::vector<double> vertices;       // x y z each, the vertices its faces use
  std::vector<std::int16_t> faces;    // 4 vertex numbers (from 1) a face, the fourth 0: a triangle
};

// The triangles in as few pieces as the limits allow: one piece, with the vertices in their
// order, when they fit; else pieces over strips across the site's longer side.
std::vector<MeshPiece> SplitIntoMeshes(std::span<const dvt::Vertex> vertices, std::span<const dvt::Triangle> triangles,
                                       int maxVertices = kMaxMeshVertices, int maxFaces = kMaxMeshFaces);

}  // namespace dv
