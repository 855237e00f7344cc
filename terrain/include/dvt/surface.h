// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ground surface of a survey: the Delaunay triangulation of the points in plan (X, Y), each
// vertex at its elevation Z, constrained to follow the breaklines and trimmed by a maximum edge
// length. Every decision that shapes it (which side of a line, inside a circle, longer than the
// maximum edge) is exact, so collinear rows, grids and cocircular points give a valid surface.
//
// Vertex numbers are indices into the caller's point arrays: vertex i is point i. Points that
// cannot take part (a second point at the same plan position, coordinates that are not numbers)
// keep their number and are reported; where breaklines cross, the crossing points are appended
// after the last point. A surface is immutable once built.
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dvt/breaklines.h"

namespace dvt {

struct Vertex {
  double x = 0, y = 0, z = 0;
};

// Three vertex numbers, counter-clockwise in plan.
using Triangle = std::array<int, 3>;

// The survey points as parallel arrays (X, Y, Z of point i at index i); all three of one size.
struct PointArrays {
  std::span<const double> x, y, z;
};

struct SurfaceOptions {
  std::vector<Breakline> breaklines;
  // Drops every triangle with a plan edge longer than this (the long thin triangles across a
  // concave site edge). An edge exactly this long stays. Must be a positive number.
  std::optional<double> max_edge;
};

enum class SurfaceProblem {
  kNone,
  kTooFewPoints,    // fewer than three usable points at distinct plan positions
  kAllOnOneLine,    // every usable point lies on one straight line in plan
  kInvalidMaxEdge,  // the maximum edge is not a positive number
};

// A point at the same plan position as an earlier one: the earlier one (`kept`) is used.
struct DuplicatePoint {
  int point = 0;
  int kept = 0;
};

// One breakline segment through a crossing and its own elevation there (linear along the
// segment in plan).
struct CrossingLine {
  int breakline = 0;   // index into SurfaceOptions::breaklines
  int from = 0, to = 0;  // the segment's end points
  double z = 0;
};

// A point where breaklines cross. Both lines are split there, so the surface follows both; the
// crossing gets the mean of the lines' elevations at it (two lines measured at different
// heights meet half way, and the report gives both so the difference can be shown).
struct BreaklineCrossing {
  int vertex = 0;  // its vertex number (after the last point)
  double x = 0, y = 0, z = 0;
  std::vector<CrossingLine> lines;
};

struct SurfaceReport {
  std::vector<DuplicatePoint> duplicates;   // in point order
  std::vector<int> unusable_points;         // a coordinate is not a finite number: left out
  std::vector<int> short_breaklines;        // fewer than two distinct positions: not used
  std::vector<BreaklineCrossing> crossings;
  // Points of the triangulation that the maximum edge left outside every triangle.
  std::vector<int> dropped_points;
  int dropped_triangles = 0;                // triangles dropped by the maximum edge
};

class Surface;
namespace detail {
struct SurfaceData;
const SurfaceData& Data(const Surface& surface);
}  // namespace detail

class Surface {
 public:
  // Builds the surface of `points`. Throws std::invalid_argument when the three arrays differ
  // in size or a breakline names a point that does not exist; every problem of the data itself
  // is a result (problem() and report()).
  static Surface Build(PointArrays points, const SurfaceOptions& options = {});

  // A surface of triangles made elsewhere (a TIN read back from a drawing): `triangles` name
  // vertices of `vertices` and need not form one triangulation (pieces, holes and overlaps are
  // taken as they are). Triangles given clockwise are turned counter-clockwise; triangles that
  // name a missing vertex, a vertex that is not finite, or are a line or a point in plan are
  // left out. Triangles that share an edge (the same two vertex numbers) are neighbours. The
  // problem is kTooFewPoints when no triangle is left; the report is empty.
  static Surface FromTriangles(std::vector<Vertex> vertices, std::span<const Triangle> triangles);

  SurfaceProblem problem() const;
  // Number of survey points handed in; vertices from here on are breakline crossings.
  int point_count() const;
  // Every vertex: the survey points in their order, then the crossings.
  const std::vector<Vertex>& vertices() const;
  // The triangles of the surface (none when problem() is not kNone).
  const std::vector<Triangle>& triangles() const;
  const SurfaceReport& report() const;

  // Elevation of the surface at a plan position, interpolated linearly in its triangle; none
  // outside the surface (beyond its edge or in a dropped triangle). Expected constant time: a
  // short walk from a grid cell near the position.
  std::optional<double> ElevationAt(double x, double y) const;

 private:
  explicit Surface(std::shared_ptr<const detail::SurfaceData> data) : data_(std::move(data)) {}
  friend const detail::SurfaceData& detail::Data(const Surface& surface);
  std::shared_ptr<const detail::SurfaceData> data_;
};

}  // namespace dvt
