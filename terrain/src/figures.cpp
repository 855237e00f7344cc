// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/figures.h"

#include <algorithm>
#include <cmath>

#include "dvt/number_text.h"
#include "mesh.h"

namespace dvt {

namespace {

// Plan area of a counter-clockwise triangle.
double PlanArea(const Vertex& a, const Vertex& b, const Vertex& c) {
  return 0.5 * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

double SpaceArea(const Vertex& a, const Vertex& b, const Vertex& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

// Volume of the part above zero of the linear function with values h0 > 0 >= h1, h2 at the
// corners of a triangle of plan area `area`: a tetrahedron-like wedge over the corner of h0,
// area * h0^3 / (3 (h0 - h1) (h0 - h2)).
double Tip(double area, double h0, double h1, double h2) {
  return area * h0 * h0 * h0 / (3 * (h0 - h1) * (h0 - h2));
}

}  // namespace

SurfaceFigures ComputeFigures(const Surface& surface) {
  SurfaceFigures f;
  const std::vector<Vertex>& v = surface.vertices();
  std::vector<std::uint8_t> used(v.size(), 0);
  bool any = false;
  for (const Triangle& t : surface.triangles()) {
    const Vertex &a = v[t[0]], &b = v[t[1]], &c = v[t[2]];
    f.plan_area += PlanArea(a, b, c);
    f.surface_area += SpaceArea(a, b, c);
    for (int k : t) {
      if (used[k]) continue;
      used[k] = 1;
      ++f.points;
      f.z_min = any ? std::min(f.z_min, v[k].z) : v[k].z;
      f.z_max = any ? std::max(f.z_max, v[k].z) : v[k].z;
      any = true;
    }
  }
  f.triangles = static_cast<int>(surface.triangles().size());
  return f;
}

DatumVolumes ComputeVolumes(const Surface& surface, double datum) {
  DatumVolumes vol;
  const std::vector<Vertex>& v = surface.vertices();
  for (const Triangle& t : surface.triangles()) {
    const double area = PlanArea(v[t[0]], v[t[1]], v[t[2]]);
    double h[3] = {v[t[0]].z - datum, v[t[1]].z - datum, v[t[2]].z - datum};
    std::sort(h, h + 3, [](double a, double b) { return a > b; });  // h[0] highest
    const double mean = area * (h[0] + h[1] + h[2]) / 3;  // signed volume of the prism
    if (h[2] >= 0) {
      vol.above += mean;
    } else if (h[0] <= 0) {
      vol.below -= mean;
    } else if (h[1] <= 0) {
      // Only the highest corner above: its wedge is above, the rest below.
      const double above = Tip(area, h[0], h[1], h[2]);
      vol.above += above;
      vol.below += above - mean;
    } else {
      // Only the lowest corner below: its wedge is below, the rest above.
      const double below = Tip(area, -h[2], -h[0], -h[1]);
      vol.below += below;
      vol.above += below + mean;
    }
  }
  return vol;
}

std::string FormatFigures(const SurfaceFigures& f, int decimals) {
  return "surface: " + std::to_string(f.points) + " points, " + std::to_string(f.triangles) + " triangles, plan area " +
         FormatDecimal(f.plan_area, decimals) + ", surface area " + FormatDecimal(f.surface_area, decimals) +
         ", elevation " + FormatDecimal(f.z_min, decimals) + " to " + FormatDecimal(f.z_max, decimals);
}

std::string FormatVolumes(double datum, const DatumVolumes& v, int decimals) {
  return "volume against datum " + FormatShortest(datum) + ": above " + FormatDecimal(v.above, decimals) + ", below " +
         FormatDecimal(v.below, decimals);
}

}  // namespace dvt
