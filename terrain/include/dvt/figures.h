// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Figures of a surface and its volumes against a horizontal datum plane, with the texts that
// report them.
#include <string>

#include "dvt/surface.h"

namespace dvt {

struct SurfaceFigures {
  int points = 0;            // vertices used by the triangles
  int triangles = 0;
  double plan_area = 0;      // area in plan
  double surface_area = 0;   // area of the triangles in space
  double z_min = 0, z_max = 0;  // lowest and highest vertex (0 when there is no triangle)
};

// Volumes between the surface and the plane z = datum over the surface's plan extent: `above`
// where the ground is above the plane (cut), `below` where it is below (fill). Exact per
// triangle: a triangle the plane crosses is split along the crossing line.
struct DatumVolumes {
  double above = 0, below = 0;
};

SurfaceFigures ComputeFigures(const Surface& surface);
DatumVolumes ComputeVolumes(const Surface& surface, double datum);

// "surface: N points, M triangles, plan area A, surface area S, elevation ZMIN to ZMAX", the
// numbers with `decimals` decimals.
std::string FormatFigures(const SurfaceFigures& figures, int decimals = 3);

// "volume against datum Z: above V1, below V2": Z as given (shortest form), the volumes with
// `decimals` decimals.
std::string FormatVolumes(double datum, const DatumVolumes& volumes, int decimals = 3);

}  // namespace dvt
