#pragma once
// The export to the drawing: points, polyline, labels, layers and the triangulated surface.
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
void AddLayer(const std::shared_ptr<dvp::cad::Application>& app, std::int16_t kind);
void SplitColor(std::int32_t color, std::int16_t& red, std::int16_t& green, std::int16_t& blue);

}  // namespace dv
