// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tracing the contour of one level across the mesh.
//
// The contour at level h is made of segments of two kinds:
// - in a triangle that is not flat at h, the line where its plane meets h, when that runs
//   through the triangle's inside: from one edge to another, or from a corner at h to the
//   opposite edge ("triangle segments", one per triangle at most);
// - an edge whose two ends are at h and that borders at least one triangle not flat at h
//   ("edge segments"): a contour along the edge, or the rim of a flat area.
// Where a segment ends inside an edge, exactly one other segment continues in the triangle
// across it. Where it ends at a vertex at h, the segments around that vertex are paired: the
// two rims of a flat area first (so a flat area gets one ring), then two segments that each
// separate higher from lower ground, then the rest; always two neighbours in the turn around the
// vertex, so contours meet there without crossing. A segment left without a partner ends its
// piece, as does the edge of the surface.
#include <cstdint>
#include <span>
#include <vector>

#include "dvt/contours.h"
#include "mesh.h"

namespace dvt::detail {

struct Piece {
  bool closed = false;
  std::vector<PlanPoint> points;
};

class ContourTracer {
 public:
  explicit ContourTracer(const Mesh& mesh);
  // Appends the pieces of the contour at `level`. `candidates` are the kept triangles whose
  // lowest corner is at most `level` and highest at least `level`: every segment lies in or
  // on one of them.
  void Trace(double level, std::span<const int> candidates, std::vector<Piece>& pieces);

 private:
  // A segment: a triangle segment (id = triangle) or an edge segment (id = the lower of the
  // two half-edge numbers 3 * triangle + edge of its kept triangles).
  struct Seg {
    bool on_edge = false;
    int id = -1;
    bool operator==(const Seg&) const = default;
  };
  // A contour point: a vertex at the level, or the crossing of edge i of triangle t.
  struct Node {
    int vertex = -1;
    int t = -1, i = -1;
  };
  // One segment around a vertex, as seen from that vertex.
  struct Spoke {
    Seg seg;
    Node far;        // its other end
    int vote = 0;    // +1: going out from the vertex, higher ground is on the left; -1 right
    int left = 0, right = 0;  // class of the ground just before and after it in the turn
  };

  int Sign(int v) const;
  bool TriangleSegment(int t, Node& a, Node& b, int& vote) const;
  bool EdgeSegment(int t, int i, int& canonical, int& vote) const;
  bool SameNode(const Node& a, const Node& b) const;
  PlanPoint Position(const Node& n) const;
  bool Step(const Seg& cur, const Node& at, Seg& next, Node& far, int& vote);
  bool Partner(int vertex, const Seg& arrival, Seg& next, Node& far, int& vote);
  void GatherFan(int vertex, int t0);
  bool Visited(const Seg& s) const;
  void Mark(const Seg& s);
  void Follow(const Seg& start, const Node& a, const Node& b, int vote, std::vector<Piece>& pieces);

  const Mesh& mesh_;
  double level_ = 0;
  std::uint32_t stamp_ = 0;
  std::vector<std::uint32_t> tri_stamp_, edge_stamp_;
  // Scratch space of the vertex pairing.
  std::vector<int> fan_;
  bool fan_closed_ = false;
  std::vector<Spoke> spokes_;
  std::vector<int> partner_;
  std::vector<Node> forward_, backward_;
};

}  // namespace dvt::detail
