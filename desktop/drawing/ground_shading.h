// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ground surfaces drawn as a CAD or GIS program shows a terrain: every pixel of a triangle in
// the colour of its elevation on a ramp (green low ground, through yellow and brown, to white
// heights), interpolated across the triangle, darkened or lightened by the light of the
// north-west falling on the triangle's slope (hill shading, which can be turned off), with a
// legend of the ramp's elevations.
#include <QPainter>
#include <QRgb>
#include <QSize>
#include <vector>

#include "drawing/scene.h"
#include "drawing/view_state.h"

namespace dvq::drawing {

// The ramp's colour at `t` from 0 (lowest) to 1 (highest); values beyond are held to the ends.
QRgb RampColour(double t);

// The elevations the shown grounds span; `any` false when none is shown.
struct GroundRange {
  bool any = false;
  double z_min = 0, z_max = 0;
};
GroundRange ShownGroundRange(const Scene& scene, const std::vector<char>& shown);

// Shades the shown grounds into the picture, the ramp spread over `range`.
void DrawGrounds(QPainter& painter, QSize size, const Scene& scene, const ViewState& view,
                 const std::vector<char>& shown, const GroundRange& range, bool hill_shading);

// The legend in the lower right corner: "Elevation" over the ramp, with its elevations beside it.
void DrawGroundLegend(QPainter& painter, QSize size, const GroundRange& range);

}  // namespace dvq::drawing
