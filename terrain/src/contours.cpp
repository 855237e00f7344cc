// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/contours.h"

#include <algorithm>
#include <cmath>

#include "contour_trace.h"
#include "levels.h"
#include "mesh.h"

namespace dvt {

// Each rejected option returns at once with `problem` set and no contours, before the mesh is
// read.
ContourSet TraceContours(const Surface& surface, const ContourOptions& options) {
  ContourSet result;
  // The test is written negated so that a NaN interval is rejected too, since every comparison
  // with NaN is false.
  if (!(std::isfinite(options.interval) && options.interval > 0)) {
    result.problem = ContourProblem::kInvalidInterval;
    return result;
  }
  if (options.major_every < 1) {
    result.problem = ContourProblem::kInvalidMajorEvery;
    return result;
  }
  const detail::SurfaceData& data = detail::Data(surface);
  const detail::Mesh& mesh = data.mesh;
  if (data.triangles.empty()) {
    result.problem = ContourProblem::kNoSurface;
    return result;
  }

  // Elevation range of each kept triangle, and of the surface.
  std::vector<std::pair<double, double>> range(mesh.size());
  // The `any` flag makes the first kept triangle set both bounds, so no sentinel value is needed.
  double z_min = 0, z_max = 0;
  bool any = false;
  for (int t = 0; t < mesh.size(); ++t) {
    if (!mesh.kept[t]) continue;
    const auto& c = mesh.corner[t];
    const double a = mesh.vertices[c[0]].z, b = mesh.vertices[c[1]].z, d = mesh.vertices[c[2]].z;
    range[t] = {std::min({a, b, d}), std::max({a, b, d})};
    z_min = any ? std::min(z_min, range[t].first) : range[t].first;
    z_max = any ? std::max(z_max, range[t].second) : range[t].second;
    any = true;
  }
  std::vector<detail::Level> levels;
  if (detail::LevelsBetween(options.interval, z_min, z_max, kMaxContourLevels, levels) != detail::LevelsResult::kOk) {
    result.problem = ContourProblem::kTooManyLevels;
    return result;
  }
  // `level_count` is set before the empty check, so a surface with no level in its range still
  // reports zero levels.
  result.level_count = levels.size();
  if (levels.empty()) return result;

  // The triangles each level touches, level by level (counting sort). A triangle's first level
  // is guessed from the interval and corrected against the level values themselves.
  const auto count = static_cast<std::ptrdiff_t>(levels.size());
  const double base = levels.front().value, interval = options.interval;
  // The ceil guess can be off by one, because level values are decimal-rounded and duplicates are
  // dropped. For example, a quotient of 2.0000001 for a z exactly at levels[2] gives 3, and the
  // first loop steps back to 2.
  auto first_at_least = [&](double z) {  // index of the first level >= z
    std::ptrdiff_t l = std::clamp<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(std::ceil((z - base) / interval)), 0, count);
    while (l > 0 && levels[l - 1].value >= z) --l;
    while (l < count && levels[l].value < z) ++l;
    return l;
  };
  // Each entry is a half-open range [lo, hi) of level indices whose values lie within the
  // triangle's elevation range. Unkept triangles keep {0, 0}, so the fill loop below skips them.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> span(mesh.size(), {0, 0});  // levels [first, last)
  // begin[l + 1] first counts the triangles at level l. After the prefix sum, begin[l] is where
  // level l's slice starts. For example, counts 2, 0, 3 give 0, 2, 2, 5.
  std::vector<std::size_t> begin(levels.size() + 1, 0);
  for (int t = 0; t < mesh.size(); ++t) {
    if (!mesh.kept[t]) continue;
    const std::ptrdiff_t lo = first_at_least(range[t].first);
    std::ptrdiff_t hi = lo;
    while (hi < count && levels[hi].value <= range[t].second) ++hi;
    span[t] = {static_cast<std::uint32_t>(lo), static_cast<std::uint32_t>(hi)};
    for (std::ptrdiff_t l = lo; l < hi; ++l) ++begin[l + 1];
  }
  for (std::size_t l = 0; l < levels.size(); ++l) begin[l + 1] += begin[l];
  std::vector<int> candidates(begin.back());
  // Each entry is the next free slot of a level. Filling in increasing t keeps each slice ordered
  // by triangle number.
  std::vector<std::size_t> fill(begin.begin(), begin.end() - 1);
  for (int t = 0; t < mesh.size(); ++t)
    for (std::uint32_t l = span[t].first; l < span[t].second; ++l) candidates[fill[l]++] = t;

  detail::ContourTracer tracer(mesh);
  std::vector<detail::Piece> pieces;
  // One tracer serves every level. `pieces` is cleared each time because Trace only appends.
  for (std::size_t l = 0; l < levels.size(); ++l) {
    pieces.clear();
    tracer.Trace(levels[l].value, std::span<const int>(candidates).subspan(begin[l], begin[l + 1] - begin[l]), pieces);
    // C++ `%` gives 0 for exact multiples of negative steps too, so -10 is major when major_every
    // is 5.
    const bool major = levels[l].step % options.major_every == 0;
    for (detail::Piece& p : pieces)
      result.contours.push_back({levels[l].value, levels[l].step, major, p.closed, std::move(p.points)});
  }
  return result;
}

}  // namespace dvt
