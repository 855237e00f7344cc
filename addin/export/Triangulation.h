#pragma once
// The triangulated surface: the points handed to the triangulation program through the
// exchange files in the installation folder, its triangles read back and drawn as one
// polyface mesh.
#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvp/cad.h"
#include "export/ACADMod.h"
#include "export/ExchangeFiles.h"

namespace dv {

// How long the export waits for the triangulation program, and for the CAD application to
// become idle, before it gives up.
extern std::chrono::milliseconds EngineTimeLimit;
extern std::chrono::milliseconds IdleTimeLimit;

// Runs the program on the points and draws the mesh into the active drawing. Problems with the
// files and the program are reported to the user and end the step; errors while drawing the
// mesh are raised to the caller.
void RunTriangulation(const std::shared_ptr<dvp::cad::Application>& app, const Coordinates& points);

}  // namespace dv
