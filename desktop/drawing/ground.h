// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ground surfaces of a drawing: collected while it is read, and asked for an elevation.
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "drawing/scene.h"

namespace dvq::drawing {

// Whether a layer holds a ground surface: its name begins with "DvSurface" (any case).
bool IsGroundLayer(std::string_view layer_name);

// The triangles of each ground layer as the reader meets them.
class GroundCollector {
 public:
  void Triangle(int layer, const dvt::Vertex& a, const dvt::Vertex& b, const dvt::Vertex& c);
  // The grounds, one per layer that got triangles of some area in plan.
  std::vector<Ground> Finish();

 private:
  struct Pieces {
    std::vector<dvt::Vertex> vertices;
    std::vector<dvt::Triangle> triangles;
  };
  std::map<int, Pieces> pieces_;
};

// The elevation of the first shown ground under a drawing position (`shown`: one flag per layer);
// none where no shown ground lies.
std::optional<double> GroundElevationAt(const Scene& scene, const std::vector<char>& shown, double x, double y);

}  // namespace dvq::drawing
