// SPDX-License-Identifier: GPL-3.0-or-later
// The one unit that sees CGAL's triangulations: Delaunay in plan with exact predicates (the
// kernel's filtered predicates decide every orientation and in-circle test exactly) and
// inexact constructions, which only the rare breakline crossings need. Without breaklines the
// plain Delaunay triangulation is used (its insertion is faster); with them, the constrained
// one in its "plus" form, which keeps for each breakline segment the vertices along it, which
// is how the crossings it creates are found.
//
// The triangulation is built on the plan positions alone; elevations stay in our vertex array.
#include "triangulate.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/Triangulation_vertex_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>

#include <algorithm>
#include <numeric>

namespace dvt::detail {

namespace {

using K = CGAL::Exact_predicates_inexact_constructions_kernel;

struct VertexTag {
  int vertex = -1;    // our vertex number; -1 for a vertex CGAL made at a breakline crossing
  int crossing = -1;  // index into the crossings, for such a vertex
};

using Vb = CGAL::Triangulation_vertex_base_with_info_2<VertexTag, K>;
using Delaunay = CGAL::Delaunay_triangulation_2<
    K, CGAL::Triangulation_data_structure_2<Vb, CGAL::Triangulation_face_base_with_info_2<int, K>>>;
using ConstrainedFb =
    CGAL::Triangulation_face_base_with_info_2<int, K, CGAL::Constrained_triangulation_face_base_2<K>>;
using Constrained = CGAL::Constrained_triangulation_plus_2<CGAL::Constrained_Delaunay_triangulation_2<
    K, CGAL::Triangulation_data_structure_2<Vb, ConstrainedFb>, CGAL::Exact_predicates_tag>>;

// Inserts the points in spatial order (each insertion starts near the previous one). A point at
// a position already taken gets the vertex there; the vertex keeps the lowest point number.
template <class Tr>
std::vector<typename Tr::Vertex_handle> InsertPoints(Tr& tr, const Mesh& mesh, const std::vector<int>& usable) {
  std::vector<K::Point_2> positions;
  positions.reserve(usable.size());
  for (int v : usable) positions.emplace_back(mesh.vertices[v].x, mesh.vertices[v].y);
  std::vector<std::size_t> order(usable.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  using Traits = CGAL::Spatial_sort_traits_adapter_2<K, CGAL::Pointer_property_map<K::Point_2>::type>;
  if (order.size() > 1)  // the middle policy measures the points' extent from the first one
    CGAL::spatial_sort(order.begin(), order.end(), Traits(CGAL::make_property_map(positions)),
                       CGAL::Hilbert_sort_middle_policy());
  std::vector<typename Tr::Vertex_handle> handle(mesh.vertices.size());
  typename Tr::Face_handle hint;
  for (std::size_t k : order) {
    const typename Tr::Vertex_handle vh = tr.insert(positions[k], hint);
    int& number = vh->info().vertex;
    if (number < 0 || usable[k] < number) number = usable[k];
    handle[usable[k]] = vh;
    hint = vh->face();
  }
  return handle;
}

// Elevation at the plan position (x, y) of the segment from a to b, linear along it: the
// position's projection onto the segment, clamped to its ends.
double AlongSegment(const Vertex& a, const Vertex& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return a.z + t * (b.z - a.z);
}

// Every breakline segment as a constraint of its own, so that a crossing on it is interpolated
// between the segment's two surveyed ends; then the crossings, found segment by segment in
// breakline order (so their numbers follow the data), each at the mean of the lines' elevations.
void InsertBreaklines(Constrained& tr, Mesh& mesh, const std::vector<Breakline>& breaklines,
                      const std::vector<int>& first, const std::vector<Constrained::Vertex_handle>& handle,
                      SurfaceReport& report) {
  struct Segment {
    int breakline, from, to;
    Constrained::Constraint_id id;
  };
  std::vector<Segment> segments;
  for (std::size_t b = 0; b < breaklines.size(); ++b) {
    // Through the points actually used: a later point at a position stands for the first,
    // unusable points are skipped, and the same position twice in a row is one.
    std::vector<int> run;
    for (int p : breaklines[b].points) {
      const int v = first[p];
      if (v >= 0 && (run.empty() || run.back() != v)) run.push_back(v);
    }
    if (run.size() < 2) {
      report.short_breaklines.push_back(static_cast<int>(b));
      continue;
    }
    for (std::size_t j = 0; j + 1 < run.size(); ++j)
      segments.push_back({static_cast<int>(b), run[j], run[j + 1], tr.insert_constraint(handle[run[j]], handle[run[j + 1]])});
  }

  std::vector<Constrained::Vertex_handle> crossing_handle;
  for (const Segment& s : segments) {
    if (s.id == Constrained::Constraint_id(nullptr)) continue;  // the same segment given twice
    for (Constrained::Vertex_handle vh : tr.vertices_in_constraint(s.id)) {
      if (vh->info().vertex >= 0) continue;
      int& c = vh->info().crossing;
      if (c < 0) {
        c = static_cast<int>(report.crossings.size());
        report.crossings.push_back({-1, vh->point().x(), vh->point().y(), 0, {}});
        crossing_handle.push_back(vh);
      }
      BreaklineCrossing& x = report.crossings[c];
      x.lines.push_back({s.breakline, s.from, s.to, AlongSegment(mesh.vertices[s.from], mesh.vertices[s.to], x.x, x.y)});
    }
  }
  for (std::size_t c = 0; c < report.crossings.size(); ++c) {
    BreaklineCrossing& x = report.crossings[c];
    double sum = 0;
    for (const CrossingLine& l : x.lines) sum += l.z;
    x.z = sum / static_cast<double>(x.lines.size());
    x.vertex = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back({x.x, x.y, x.z});
    crossing_handle[c]->info().vertex = x.vertex;
  }

  // A vertex CGAL placed on a breakline but that no segment lists would have no number: none
  // is expected, but such a vertex still gets one, at the mean elevation of its neighbours.
  for (Constrained::Vertex_handle vh : tr.finite_vertex_handles()) {
    if (vh->info().vertex >= 0) continue;
    double sum = 0;
    int known = 0;
    Constrained::Vertex_circulator n = tr.incident_vertices(vh), end = n;
    do {
      if (!tr.is_infinite(n) && n->info().vertex >= 0) {
        sum += mesh.vertices[n->info().vertex].z;
        ++known;
      }
    } while (++n != end);
    BreaklineCrossing x{static_cast<int>(mesh.vertices.size()), vh->point().x(), vh->point().y(),
                        known ? sum / known : 0.0, {}};
    vh->info().vertex = x.vertex;
    mesh.vertices.push_back({x.x, x.y, x.z});
    report.crossings.push_back(std::move(x));
  }
}

template <class Tr>
void ExtractTriangles(Tr& tr, Mesh& mesh) {
  int count = 0;
  for (typename Tr::Face_handle f : tr.finite_face_handles()) f->info() = count++;
  mesh.corner.resize(count);
  mesh.neighbour.resize(count);
  mesh.kept.assign(count, 1);
  mesh.breakline_sides.assign(count, 0);
  for (typename Tr::Face_handle f : tr.finite_face_handles()) {
    const int t = f->info();
    for (int i = 0; i < 3; ++i) {
      mesh.corner[t][i] = f->vertex(i)->info().vertex;
      const typename Tr::Face_handle n = f->neighbor(i);
      mesh.neighbour[t][i] = tr.is_infinite(n) ? kNoTriangle : n->info();
      if constexpr (std::is_same_v<Tr, Constrained>)
        if (f->is_constrained(i)) mesh.breakline_sides[t] |= static_cast<std::uint8_t>(1 << i);
    }
  }
}

template <class Tr>
TriangulationResult Run(Tr& tr, Mesh& mesh, const std::vector<int>& usable, const std::vector<Breakline>& breaklines,
                        SurfaceReport& report) {
  TriangulationResult result;
  const auto handle = InsertPoints(tr, mesh, usable);
  result.first.assign(mesh.vertices.size(), -1);
  for (int v : usable) {
    const int f = handle[v]->info().vertex;
    result.first[v] = f;
    if (f != v) report.duplicates.push_back({v, f});
  }
  result.dimension = tr.dimension();
  result.distinct_points = static_cast<int>(tr.number_of_vertices());
  if (result.dimension < 2) return result;
  if constexpr (std::is_same_v<Tr, Constrained>) InsertBreaklines(tr, mesh, breaklines, result.first, handle, report);
  ExtractTriangles(tr, mesh);
  return result;
}

}  // namespace

TriangulationResult Triangulate(Mesh& mesh, const std::vector<int>& usable, const std::vector<Breakline>& breaklines,
                                SurfaceReport& report) {
  if (breaklines.empty()) {
    Delaunay tr;
    return Run(tr, mesh, usable, breaklines, report);
  }
  Constrained tr;
  return Run(tr, mesh, usable, breaklines, report);
}

}  // namespace dvt::detail
