// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/ground.h"

#include <cmath>

#include "dvp/ascii.h"

namespace dvq::drawing {

// The prefix match ignores case: "dvsurface_top" qualifies, "SURFACE" does not.
bool IsGroundLayer(std::string_view name) {
  constexpr std::string_view kPrefix = "DVSURFACE";
  return name.size() >= kPrefix.size() && dvp::AsciiUpper(name.substr(0, kPrefix.size())) == kPrefix;
}

// Each triangle appends three vertices of its own, indexed first to first+2.
void GroundCollector::Triangle(int layer, const dvt::Vertex& a, const dvt::Vertex& b, const dvt::Vertex& c) {
  Pieces& p = pieces_[layer];
  const int first = static_cast<int>(p.vertices.size());
  p.vertices.insert(p.vertices.end(), {a, b, c});
  p.triangles.push_back({first, first + 1, first + 2});
}

// Builds one surface per layer and skips layers whose surface has no triangles. Vertices are moved
// out and pieces_ is cleared, so a second call yields nothing new.
std::vector<Ground> GroundCollector::Finish() {
  std::vector<Ground> grounds;
  for (auto& [layer, pieces] : pieces_) {
    auto surface = std::make_shared<const dvt::Surface>(dvt::Surface::FromTriangles(std::move(pieces.vertices), pieces.triangles));
    if (surface->triangles().empty()) continue;
    Ground g;
    g.layer = layer;
    const auto& v = surface->vertices();
    g.z_min = g.z_max = v[surface->triangles()[0][0]].z;
    double edges = 0;
    for (const dvt::Triangle& t : surface->triangles())
      for (int k = 0; k < 3; ++k) {
        const dvt::Vertex &p = v[t[k]], &q = v[t[(k + 1) % 3]];
        g.z_min = std::min(g.z_min, p.z);
        g.z_max = std::max(g.z_max, p.z);
        g.box.Add(Vec2{p.x, p.y});
        edges += std::hypot(q.x - p.x, q.y - p.y);
      }
    // Averages plan edge lengths over three edges per triangle. For example, one triangle with
    // sides 3, 4 and 5 gives 4.
    g.mean_edge = edges / (3.0 * static_cast<double>(surface->triangles().size()));
    g.surface = std::move(surface);
    grounds.push_back(std::move(g));
  }
  pieces_.clear();
  return grounds;
}

// Returns the first elevation found on a shown layer, in scene order. Layers beyond `shown` count
// as hidden.
std::optional<double> GroundElevationAt(const Scene& scene, const std::vector<char>& shown, double x, double y) {
  for (const Ground& g : scene.grounds) {
    if (static_cast<std::size_t>(g.layer) >= shown.size() || !shown[static_cast<std::size_t>(g.layer)]) continue;
    if (auto z = g.surface->ElevationAt(x, y)) return z;
  }
  return std::nullopt;
}

}  // namespace dvq::drawing
