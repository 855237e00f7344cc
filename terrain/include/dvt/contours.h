// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Contour lines of a surface: at every multiple of the interval between its lowest and highest
// vertex, computed exactly on the triangles (the surface is linear on each) and traced by
// walking from triangle to triangle, so each contour piece comes out as one polyline, closed
// where it closes and open where it meets the edge of the surface.
//
// A value equal to the level lies on the contour (elevations are compared exactly, and the
// levels are the decimal multiples of the interval, so a point surveyed at 212.5 lies on the
// level 212.5 of interval 0.5). The contour at a level is where ground at that level meets ground
// above or below it:
// - a vertex at the level is passed through; a summit or a pit exactly at it gives nothing;
// - an edge lying on the level is drawn once;
// - a flat area at the level (a building pad, a water surface) is outlined by one closed ring at
//   its edge, whether the ground around it is higher, lower or both; contours arriving from
//   either side end on the ring;
// - where contours of one level meet at a vertex (a saddle exactly at the level), they touch
//   there and do not cross.
// No piece has zero length and no segment is drawn twice. Pieces run with higher ground on
// their left where the ground on both sides differs.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dvt/surface.h"

namespace dvt {

struct PlanPoint {
  double x = 0, y = 0;
};

struct ContourOptions {
  double interval = 0;   // positive
  int major_every = 5;   // levels that are multiples of interval * major_every are major
};

// At most this many levels: a finer interval over the surface's height range is refused.
inline constexpr std::int64_t kMaxContourLevels = 100000;

enum class ContourProblem {
  kNone,
  kNoSurface,          // the surface has no triangles
  kInvalidInterval,    // not a positive number
  kInvalidMajorEvery,  // less than 1
  kTooManyLevels,      // more than kMaxContourLevels levels between the lowest and highest vertex
};

struct Contour {
  double level = 0;         // the elevation of the line
  std::int64_t step = 0;    // level = step * interval (as decimals)
  bool major = false;       // step is a multiple of major_every
  bool closed = false;      // the last point joins the first (not repeated)
  std::vector<PlanPoint> points;
};

struct ContourSet {
  ContourProblem problem = ContourProblem::kNone;
  std::size_t level_count = 0;   // levels between the lowest and highest vertex
  std::vector<Contour> contours; // by level, lowest first
};

ContourSet TraceContours(const Surface& surface, const ContourOptions& options);

}  // namespace dvt
