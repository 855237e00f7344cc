// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terrain surface: the ground of the points as a plan TIN (breaklines from the descriptions,
// a maximum edge), drawn as polyface meshes or 3DFACE entities on a layer of its own, contour
// lines at their elevations on a minor and a major layer, the major ones labelled, and the
// figures and volumes; optionally written as LandXML.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvp/cad.h"
#include "dvt/breaklines.h"
#include "dvt/surface.h"
#include "export/ExchangeFiles.h"
#include "export/TerrainOptions.h"

namespace dv {

// Fixed colours of the surface's layers (red + 256 green + 65536 blue): faces in grey, under
// brown minor and orange major contours, so that the lines stand out on the faces.
inline constexpr std::int32_t kSurfaceColor = 128 + 256 * 128 + 65536 * 128;
inline constexpr std::int32_t kContourColor = 165 + 256 * 110 + 65536 * 60;
inline constexpr std::int32_t kMajorColor = 235 + 256 * 100 + 65536 * 20;

// The surface of the export's points and what goes with it.
struct Ground {
  std::optional<dvt::Surface> surface;
  std::vector<dvt::Breakline> breaklines;
  std::vector<std::string> ids, descriptions;   // per point, as the point table has them
};

// The surface of `points` (the scaled coordinates of the point table's records, in order), with
// breaklines from the records' descriptions and the options' maximum edge.
Ground MakeGround(const Coordinates& points, const TerrainOptions& options);

// "Cannot make the terrain surface" and a second line that says why (for a surface with a
// problem).
std::string GroundFailureText(dvt::SurfaceProblem problem);

// What the surface reports about the data, one sentence a line, naming points by their IDs:
// points at the plan position of an earlier one, breaklines too short to use or crossing (with
// the elevation the crossing got), what the maximum edge left out.
std::vector<std::string> GroundNotes(const Ground& ground, const TerrainOptions& options);

// Writes the LandXML document of the ground to `path` (a Windows or native path) with the safe
// save. On failure shows a message and returns false; `notes` gets what the writer reports.
bool SaveLandXml(const Ground& ground, const std::string& path, std::vector<std::string>& notes);

// The export's terrain step, after the labels: reports problems of the data or the options to
// the user and ends the step; errors while drawing are raised to the caller.
void RunTerrain(const std::shared_ptr<dvp::cad::Application>& app, const Coordinates& points);

// What the last terrain step reported: the figures ("surface: ..." and, with a datum, "volume
// against datum ..."), and notes about the data. Taking it empties it.
struct SurfaceReport {
  std::vector<std::string> figures, notes;
};
SurfaceReport TakeSurfaceReport();

}  // namespace dv
