// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The triangulated surface: the points handed to the triangulation program through the
// exchange files in a folder this run holds alone in the installation folder, its triangles read
// back and drawn as one polyface mesh.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvp/cad.h"
#include "export/ACADMod.h"
#include "export/ExchangeFiles.h"

namespace dv {

// How long the export waits for the CAD application to become idle before it gives up.
extern std::chrono::milliseconds IdleTimeLimit;
// How long the triangulation program may run before it is stopped: EngineTimeBase and a
// millisecond per point (15 s for 10000 points, a few seconds beyond what they take on a slow
// machine; 5 s for a few points). Tests shorten the base.
extern std::chrono::milliseconds EngineTimeBase;
std::chrono::milliseconds EngineTimeLimit(std::size_t points);

// Runs the program on the points and draws the mesh into the active drawing. Problems with the
// files and the program are reported to the user and end the step; errors while drawing the
// mesh are raised to the caller.
void RunTriangulation(const std::shared_ptr<dvp::cad::Application>& app, const Coordinates& points);

}  // namespace dv
