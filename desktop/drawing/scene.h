// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the drawing window shows, in drawing units: every visible entity of model space, block
// references expanded, reduced to six kinds of primitive (line segments, elliptic arcs, point
// markers, texts, filled areas and construction lines without end) that carry a resolved
// colour, lineweight and the layers that govern their visibility. Primitives of one layer,
// colour and lineweight share a batch; each batch is cut into chunks of nearby primitives with
// a bounding box, so drawing a view touches only the chunks it can see.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dvt/surface.h"

namespace dvq::drawing {

struct Vec2 {
  double x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Box {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0;
  double x1 = -std::numeric_limits<double>::infinity(), y1 = x1;

  bool Empty() const { return !(x0 <= x1 && y0 <= y1); }
  void Add(Vec2 p) {
    if (p.x < x0) x0 = p.x;
    if (p.x > x1) x1 = p.x;
    if (p.y < y0) y0 = p.y;
    if (p.y > y1) y1 = p.y;
  }
  void Add(const Box& b) {
    if (!b.Empty()) {
      Add(Vec2{b.x0, b.y0});
      Add(Vec2{b.x1, b.y1});
    }
  }
  bool Intersects(const Box& b) const { return x0 <= b.x1 && b.x0 <= x1 && y0 <= b.y1 && b.y0 <= y1; }
};

struct Layer {
  std::string name;          // UTF-8, as the drawing spells it
  std::uint32_t rgb = 0xFFFFFF;
  int color_index = 7;       // ACI; 0 when the layer has only a true colour
  bool off = false;          // negative colour number
  bool frozen = false;       // flag 1
  int lineweight = 25;       // hundredths of a millimetre, the drawing's default resolved
};

// An elliptic arc: centre + u·cos t + v·sin t for t from t0 to t1 (t1 > t0). A circle has
// perpendicular u and v of equal length; block scaling may make it an ellipse.
struct Arc {
  Vec2 centre, u, v;
  double t0 = 0, t1 = 0;
};

struct Text {
  enum class HAlign : std::uint8_t { Left, Center, Right };
  enum class VAlign : std::uint8_t { Baseline, Bottom, Middle, Top };
  Vec2 at;                   // reference point (insertion or alignment point)
  double height = 0;         // cap height in drawing units
  double rotation = 0;       // radians, counter-clockwise
  double width_factor = 1;   // horizontal stretch; negative mirrors
  double line_spacing = 0;   // baseline to baseline for several lines, drawing units
  double wrap_width = 0;     // wrap lines longer than this (0: no wrapping)
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Baseline;
  bool upside_down = false;
  std::vector<std::string> lines;   // UTF-8, formatting codes resolved
};

// An area filled in its batch's colour: rings of points, closed implicitly. Under the even-odd
// rule (hatches) a ring inside another is a hole; under the non-zero rule (the bands of wide
// polylines, all turning counter-clockwise) overlapping rings stay filled.
struct Fill {
  Box box;
  std::uint32_t first_ring = 0, ring_count = 0;   // in Batch::ring_ends
  bool nonzero = false;
};

// A construction line: from `origin` along `direction` without end (a ray), or without end both
// ways (an xline). Drawn clipped to the view; only its origin counts towards the extents.
struct Ray {
  Vec2 origin, direction;
  bool both_ways = false;
};

// One survey point as the export draws it: the point and the labels found beside it.
struct SurveyPoint {
  double x = 0, y = 0, z = 0;
  int layer = 0;
  std::string id, description;   // empty when no label was found
};

// Primitives of one (layer, colour, lineweight), with spatial chunks over each kind.
struct Batch {
  int layer = 0;             // the layer whose visibility and colour the primitives follow
  int insert_layer = -1;     // layer of the outermost block reference, -1 at top level
  std::uint32_t rgb = 0xFFFFFF;
  int lineweight = 25;       // hundredths of a millimetre (0: the thinnest line)

  struct Chunk {
    Box box;
    std::uint32_t begin = 0, end = 0;   // range in the kind's array
  };
  std::vector<Vec2> segments;   // pairs: a, b
  std::vector<Chunk> segment_chunks;
  std::vector<Arc> arcs;
  std::vector<Chunk> arc_chunks;
  std::vector<Vec2> points;     // POINT entities, drawn in the drawing's point style
  std::vector<Chunk> point_chunks;
  std::vector<Text> texts;
  std::vector<Chunk> text_chunks;
  std::vector<Fill> fills;
  std::vector<Chunk> fill_chunks;
  std::vector<std::uint32_t> ring_ends;   // one past each ring's last point in fill_points
  std::vector<Vec2> fill_points;
  std::vector<Ray> rays;        // few: not chunked
};

// A ground surface of the drawing: the triangles of the polyface meshes and 3DFACE entities of
// model space on one layer whose name begins with "DvSurface" (the export's terrain layers),
// shaded by elevation under everything else, and asked for the elevation under the pointer.
struct Ground {
  int layer = 0;
  std::shared_ptr<const dvt::Surface> surface;
  double z_min = 0, z_max = 0;
  Box box;
  double mean_edge = 0;   // mean plan length of the triangles' sides, drawing units
};

struct Scene {
  std::string version;       // $ACADVER
  int pdmode = 0;            // $PDMODE
  double pdsize = 0;         // $PDSIZE
  std::vector<Layer> layers;
  std::vector<Batch> batches;
  std::vector<SurveyPoint> survey_points;   // top-level points with their labels
  std::vector<Ground> grounds;
  Box extents;               // of everything drawn, texts included
  std::size_t segment_count = 0, arc_count = 0, point_count = 0, text_count = 0, fill_count = 0;
  std::string note;          // what could not be shown (empty when everything could)
};

// Rough extent of a text for culling: a generous width per character, any rotation.
Box TextBox(const Text& t);

// The extent of a text as drawn (estimated from its characters, alignment and rotation), for
// zoom to extents.
Box TextExtent(const Text& t);

// The box of an elliptic arc over its parameter range.
Box ArcExtent(const Arc& a);

}  // namespace dvq::drawing
