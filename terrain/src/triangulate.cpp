// The one unit that sees CGAL's triangulation: a constrained Delaunay triangulation in plan with
// exact predicates (the kernel's filtered predicates decide every orientation and in-circle test
// exactly) and inexact constructions, which only the rare breakline crossings need.
//
// The triangulation is built on the plan positions alone; elevations stay in our vertex array,
// so the triangulation never depends on Z. CGAL's "plus" variant keeps, for each breakline
// segment, the list of vertices along it, which is how the crossings it creates are found.
#include "triangulate.h"

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Constrained_triangulation_plus_2.h>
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
using Fb = CGAL::Triangulation_face_base_with_info_2<int, K, CGAL::Constrained_triangulation_face_base_2<K>>;
using Tds = CGAL::Triangulation_data_structure_2<Vb, Fb>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<K, Tds, CGAL::Exact_predicates_tag>;
using Tr = CGAL::Constrained_triangulation_plus_2<Cdt>;

// Elevation at the plan position (x, y) of the segment from a to b, linear along it: the
// position's projection onto the segment, clamped to its ends.
double AlongSegment(const Vertex& a, const Vertex& b, double x, double y) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return a.z + t * (b.z - a.z);
}

}  // namespace

TriangulationResult Triangulate(Mesh& mesh, const std::vector<int>& insert, const std::vector<BreaklineRun>& runs) {
  TriangulationResult result;
  Tr tr;

  // Points in spatial order (a Hilbert sort), each insertion starting near the previous one.
  std::vector<K::Point_2> positions;
  positions.reserve(insert.size());
  for (int v : insert) positions.emplace_back(mesh.vertices[v].x, mesh.vertices[v].y);
  std::vector<std::size_t> order(insert.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  using Traits = CGAL::Spatial_sort_traits_adapter_2<K, CGAL::Pointer_property_map<K::Point_2>::type>;
  CGAL::spatial_sort(order.begin(), order.end(), Traits(CGAL::make_property_map(positions)));
  std::vector<Tr::Vertex_handle> handle(mesh.vertices.size());
  Tr::Face_handle hint;
  for (std::size_t k : order) {
    Tr::Vertex_handle vh = tr.insert(positions[k], hint);
    vh->info().vertex = insert[k];
    handle[insert[k]] = vh;
    hint = vh->face();
  }
  result.dimension = tr.dimension();
  if (result.dimension < 2) return result;

  // Every breakline segment as a constraint of its own, so that a crossing on it is
  // interpolated between the segment's two surveyed ends.
  struct Segment {
    int run, from, to;
    Tr::Constraint_id id;
  };
  std::vector<Segment> segments;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::vector<int>& p = runs[r].points;
    for (std::size_t j = 0; j + 1 < p.size(); ++j)
      segments.push_back({static_cast<int>(r), p[j], p[j + 1], tr.insert_constraint(handle[p[j]], handle[p[j + 1]])});
  }

  // Crossings: vertices along a segment that are no survey point, found segment by segment in
  // breakline order (so their numbers follow the data).
  std::vector<Tr::Vertex_handle> crossing_handle;
  for (const Segment& s : segments) {
    if (s.id == Tr::Constraint_id(nullptr)) continue;  // the same segment given twice
    for (Tr::Vertex_handle vh : tr.vertices_in_constraint(s.id)) {
      if (vh->info().vertex >= 0) continue;
      int& c = vh->info().crossing;
      if (c < 0) {
        c = static_cast<int>(result.crossings.size());
        result.crossings.push_back({-1, vh->point().x(), vh->point().y(), 0, {}});
        crossing_handle.push_back(vh);
      }
      BreaklineCrossing& x = result.crossings[c];
      x.lines.push_back({runs[s.run].breakline, s.from, s.to,
                         AlongSegment(mesh.vertices[s.from], mesh.vertices[s.to], x.x, x.y)});
    }
  }
  for (std::size_t c = 0; c < result.crossings.size(); ++c) {
    BreaklineCrossing& x = result.crossings[c];
    double sum = 0;
    for (const CrossingLine& l : x.lines) sum += l.z;
    x.z = sum / static_cast<double>(x.lines.size());
    x.vertex = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back({x.x, x.y, x.z});
    crossing_handle[c]->info().vertex = x.vertex;
  }

  // A vertex CGAL placed on a breakline but that no segment lists would have no number: none is
  // expected, but such a vertex still gets one, at the mean elevation of its numbered neighbours.
  for (Tr::Vertex_handle vh : tr.finite_vertex_handles()) {
    if (vh->info().vertex >= 0) continue;
    double sum = 0;
    int known = 0;
    Tr::Vertex_circulator n = tr.incident_vertices(vh), end = n;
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
    result.crossings.push_back(std::move(x));
  }

  int count = 0;
  for (Tr::Face_handle f : tr.finite_face_handles()) f->info() = count++;
  mesh.corner.resize(count);
  mesh.neighbour.resize(count);
  mesh.kept.assign(count, 1);
  for (Tr::Face_handle f : tr.finite_face_handles()) {
    const int t = f->info();
    for (int i = 0; i < 3; ++i) {
      mesh.corner[t][i] = f->vertex(i)->info().vertex;
      const Tr::Face_handle n = f->neighbor(i);
      mesh.neighbour[t][i] = tr.is_infinite(n) ? kNoTriangle : n->info();
    }
  }
  return result;
}

}  // namespace dvt::detail
