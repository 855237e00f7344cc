// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The export to the drawing: points, polyline, labels, layers and the triangulated surface.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dvp/cad.h"

namespace dv {

// Triangles[1..n], three vertex numbers each; entry 0 is a placeholder that is never read.
struct Triangle { std::int16_t v1 = 0, v2 = 0, v3 = 0; };
extern std::vector<Triangle> Triangles;
void ShrinkTriangles();   // back to the single placeholder entry

void WritePoints();
// The coordinates an export draws: the point table's records times the AutoScale factor, record
// i at index i - 1. PlatformError("Overflow") when the factor is beyond a 32-bit float.
std::vector<std::array<double, 3>> ExportCoordinates();
void AddLayer(const std::shared_ptr<dvp::cad::Application>& app, std::int16_t kind);
void SplitColor(std::int32_t color, std::int16_t& red, std::int16_t& green, std::int16_t& blue);

}  // namespace dv
