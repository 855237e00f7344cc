// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Pictures of a drawing without a window (QPainter on a QImage): for `dorvane-rori view --png`
// and for scripts. Needs a QGuiApplication (the offscreen platform will do) for the fonts.
#include <QImage>
#include <QSize>
#include <filesystem>

#include "drawing/scene.h"

namespace dvq::drawing {

// The drawing zoomed to its extents and then by `zoom` about its middle, `size` pixels, every
// layer shown as the drawing has it, lines as wide as their lineweights when `lineweights`,
// ground surfaces with their hill shading unless `hill_shading` is false.
QImage RenderScene(const Scene& scene, QSize size, double zoom = 1, bool lineweights = false,
                   bool hill_shading = true);

// Reads the drawing `dxf` and writes its picture to `png` (written whole: a temporary file
// beside it, then renamed). Throws dvp::PlatformError with the reason on failure.
void WriteDrawingPng(const std::filesystem::path& dxf, const std::filesystem::path& png, QSize size,
                     double zoom = 1, bool lineweights = false, bool hill_shading = true);

}  // namespace dvq::drawing
