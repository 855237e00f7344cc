// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/surface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "mesh.h"
#include "predicates.h"
#include "triangulate.h"

namespace dvt {

namespace detail {
// Lets other internal units read the data behind a surface directly.
const SurfaceData& Data(const Surface& surface) { return *surface.data_; }
}  // namespace detail

namespace {

using detail::Mesh;

// Drops every triangle with an edge longer than `max_edge`; returns how many.
int DropLongTriangles(Mesh& mesh, double max_edge) {
  // Counts triangles, not edges: the break after the first long edge means a triangle with three
  // long edges counts once, and a long edge shared by two triangles drops both.
  int dropped = 0;
  for (int t = 0; t < mesh.size(); ++t) {
    for (int i = 0; i < 3; ++i) {
      const Vertex& a = mesh.vertices[mesh.corner[t][i]];
      const Vertex& b = mesh.vertices[mesh.corner[t][detail::Next(i)]];
      if (detail::LongerThan(a.x, a.y, b.x, b.y, max_edge)) {
        // The triangle stays in the arrays with kept cleared, so the locator can still walk across
        // it.
        mesh.kept[t] = 0;
        ++dropped;
        break;
      }
    }
  }
  return dropped;
}

}  // namespace

Surface Surface::Build(PointArrays points, const SurfaceOptions& options) {
  const std::size_t n = points.x.size();
  // The array sizes are checked before anything is built; a mismatch throws instead of giving a
  // surface with a problem.
  if (points.y.size() != n || points.z.size() != n)
    throw std::invalid_argument("the X, Y and Z arrays of the points differ in size");
  // Breakline point numbers are checked against all points, unusable ones included; the
  // triangulation skips those later.
  for (std::size_t b = 0; b < options.breaklines.size(); ++b)
    for (int p : options.breaklines[b].points)
      if (p < 0 || static_cast<std::size_t>(p) >= n)
        throw std::invalid_argument("breakline " + std::to_string(b) + " names point " + std::to_string(p) +
                                    ", which does not exist");

  auto data = std::make_shared<detail::SurfaceData>();
  data->point_count = static_cast<int>(n);
  Mesh& mesh = data->mesh;
  mesh.vertices.resize(n);
  for (std::size_t i = 0; i < n; ++i) mesh.vertices[i] = {points.x[i], points.y[i], points.z[i]};
  SurfaceReport& report = data->report;
  // Moves `data` into the surface, so every early return sets `problem` first and nothing touches
  // `data` after calling this.
  auto result = [&] { return Surface(std::move(data)); };

  // A limit that is given but zero, negative, infinite or NaN is refused before any triangulation.
  if (options.max_edge && !(std::isfinite(*options.max_edge) && *options.max_edge > 0)) {
    data->problem = SurfaceProblem::kInvalidMaxEdge;
    return result();
  }
  std::vector<int> usable;
  usable.reserve(n);
  // A point with any non-finite coordinate is never inserted; it is only listed in the report.
  for (std::size_t i = 0; i < n; ++i) {
    const Vertex& v = mesh.vertices[i];
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
      usable.push_back(static_cast<int>(i));
    else
      report.unusable_points.push_back(static_cast<int>(i));
  }
  const detail::TriangulationResult tr = detail::Triangulate(mesh, usable, options.breaklines, report);
  // Points at one position count once, so five points at two positions still give kTooFewPoints.
  if (tr.distinct_points < 3) {
    data->problem = SurfaceProblem::kTooFewPoints;
    return result();
  }
  if (tr.dimension < 2) {
    data->problem = SurfaceProblem::kAllOnOneLine;
    return result();
  }

  if (options.max_edge) {
    report.dropped_triangles = DropLongTriangles(mesh, *options.max_edge);
    std::vector<std::uint8_t> on_surface(mesh.vertices.size(), 0);
    for (int t = 0; t < mesh.size(); ++t)
      if (mesh.kept[t])
        for (int v : mesh.corner[t]) on_surface[v] = 1;
    // Only the first point at each position can be reported as dropped; later ones at the same
    // position were already reported as duplicates.
    for (int v : usable)
      if (tr.first[v] == v && !on_surface[v]) report.dropped_points.push_back(v);
  }
  for (int t = 0; t < mesh.size(); ++t)
    if (mesh.kept[t]) data->triangles.push_back(mesh.corner[t]);
  // Built over the whole mesh, dropped triangles included, because the walk must be able to cross
  // them.
  data->locator.Build(mesh);
  return result();
}

Surface Surface::FromTriangles(std::vector<Vertex> vertices, std::span<const Triangle> triangles) {
  auto data = std::make_shared<detail::SurfaceData>();
  Mesh& mesh = data->mesh;
  mesh.vertices = std::move(vertices);
  data->point_count = static_cast<int>(mesh.vertices.size());
  // Vertex numbers out of range or with non-finite coordinates make a triangle be skipped without
  // an error.
  const auto usable = [&](int v) {
    if (v < 0 || static_cast<std::size_t>(v) >= mesh.vertices.size()) return false;
    const Vertex& p = mesh.vertices[static_cast<std::size_t>(v)];
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  };
  for (Triangle t : triangles) {
    if (!usable(t[0]) || !usable(t[1]) || !usable(t[2])) continue;
    const Vertex &a = mesh.vertices[t[0]], &b = mesh.vertices[t[1]], &c = mesh.vertices[t[2]];
    const int turn = detail::Orientation(a.x, a.y, b.x, b.y, c.x, c.y);
    if (turn == 0) continue;
    // Swapping corners 1 and 2 turns a clockwise triangle counter-clockwise: (0,0),(0,1),(1,0)
    // becomes (0,0),(1,0),(0,1); collinear ones were skipped above.
    if (turn < 0) std::swap(t[1], t[2]);
    mesh.corner.push_back(t);
  }
  // Neighbours across edges named by the same two vertices, where exactly two triangles have it.
  const std::size_t n = mesh.corner.size();
  mesh.neighbour.assign(n, {detail::kNoTriangle, detail::kNoTriangle, detail::kNoTriangle});
  mesh.kept.assign(n, 1);
  mesh.breakline_sides.assign(n, 0);
  struct Side {
    int low, high, triangle, edge;
  };
  std::vector<Side> sides;
  sides.reserve(3 * n);
  for (std::size_t t = 0; t < n; ++t)
    for (int i = 0; i < 3; ++i) {
      // Edge i runs from corner i+1 to corner i+2, the side opposite corner i, matching the
      // neighbour convention of the mesh.
      const int a = mesh.corner[t][detail::Next(i)], b = mesh.corner[t][detail::Prev(i)];
      sides.push_back({std::min(a, b), std::max(a, b), static_cast<int>(t), i});
    }
  std::sort(sides.begin(), sides.end(), [](const Side& p, const Side& q) {
    return p.low != q.low ? p.low < q.low : p.high < q.high;
  });
  for (std::size_t k = 0; k < sides.size();) {
    std::size_t e = k + 1;
    while (e < sides.size() && sides[e].low == sides[k].low && sides[e].high == sides[k].high) ++e;
    // An edge named by one triangle, or by three or more (overlaps), gets no neighbour and acts as
    // a boundary.
    if (e - k == 2) {
      mesh.neighbour[sides[k].triangle][sides[k].edge] = sides[k + 1].triangle;
      mesh.neighbour[sides[k + 1].triangle][sides[k + 1].edge] = sides[k].triangle;
    }
    k = e;
  }
  data->triangles = mesh.corner;
  if (n == 0) data->problem = SurfaceProblem::kTooFewPoints;
  // Only this path builds the grid; after Build it stays empty, which is how ElevationAt chooses
  // the locator instead.
  data->grid.Build(mesh);
  return Surface(std::move(data));
}

SurfaceProblem Surface::problem() const { return data_->problem; }
int Surface::point_count() const { return data_->point_count; }
const std::vector<Vertex>& Surface::vertices() const { return data_->mesh.vertices; }
const std::vector<Triangle>& Surface::triangles() const { return data_->triangles; }
const SurfaceReport& Surface::report() const { return data_->report; }

namespace {

// The plane through the triangle's corners at (x, y).
double Interpolate(const Vertex& a, const Vertex& b, const Vertex& c, double x, double y) {
  const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  const double px = x - a.x, py = y - a.y;
  // d is twice the signed area, non-zero for the non-degenerate triangles both builders keep; with
  // a=(0,0,0), b=(1,0,10), c=(0,1,20) at (0.5,0.25): d=1, u=0.5, w=0.25, z=10.
  const double d = bx * cy - by * cx;
  const double u = (px * cy - py * cx) / d;  // weight of b
  const double w = (bx * py - by * px) / d;  // weight of c
  return a.z + u * (b.z - a.z) + w * (c.z - a.z);
}

}  // namespace

std::optional<double> Surface::ElevationAt(double x, double y) const {
  const Mesh& mesh = data_->mesh;
  // Surfaces that have a problem have no triangles and answer nothing here.
  if (data_->triangles.empty() || !std::isfinite(x) || !std::isfinite(y)) return std::nullopt;
  int t = data_->grid.Empty() ? data_->locator.Locate(mesh, x, y) : data_->grid.Locate(mesh, x, y);
  if (t == detail::kNoTriangle) return std::nullopt;
  // A dropped triangle answers only through a kept neighbour whose shared edge holds the position
  // exactly; a position strictly inside it gives no elevation.
  if (!mesh.kept[t]) {
    // On the edge between a dropped triangle and a kept one, the kept one answers.
    int found = detail::kNoTriangle;
    // Edges are tried in order 0, 1, 2 and the first kept neighbour found on the position's edge
    // wins.
    for (int i = 0; i < 3 && found == detail::kNoTriangle; ++i) {
      const int n = mesh.KeptNeighbour(t, i);
      const Vertex& a = mesh.vertices[mesh.corner[t][detail::Next(i)]];
      const Vertex& b = mesh.vertices[mesh.corner[t][detail::Prev(i)]];
      if (n != detail::kNoTriangle && detail::Orientation(a.x, a.y, b.x, b.y, x, y) == 0) found = n;
    }
    if (found == detail::kNoTriangle) return std::nullopt;
    t = found;
  }
  const auto& c = mesh.corner[t];
  return Interpolate(mesh.vertices[c[0]], mesh.vertices[c[1]], mesh.vertices[c[2]], x, y);
}

}  // namespace dvt
