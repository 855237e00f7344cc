// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the entity decoders of the drawing window draw through: the batches of the scene being
// read (by layer, colour and lineweight), the limit on what a drawing may expand to, the
// drawing's tables (dimension and multiline styles, block names by handle) and its blocks. The
// reader implements the look-ups; the emitters here turn entity geometry (object coordinates
// and a map to the world) into the scene's primitives.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "drawing/affine.h"
#include "drawing/dimension_style.h"
#include "drawing/dxf_fields.h"
#include "drawing/scene.h"

namespace dvq::drawing {

// Where an entity is drawn: inside how many block references, placed by which map, and what
// its BYBLOCK properties and layer "0" stand for there.
struct Context {
  Affine m;                  // block coordinates to world coordinates
  int insert_layer = -1;     // layer of the outermost block reference
  int block_layer = -1;      // layer that entities on layer "0" take inside a block
  std::uint32_t block_rgb = 0xFFFFFF;   // colour of BYBLOCK entities
  int block_lineweight = 25;            // lineweight of BYBLOCK entities
  int depth = 0;
};

// An entity's resolved layer, colour and lineweight (hundredths of a millimetre).
struct Style {
  int layer = 0;
  std::uint32_t rgb = 0xFFFFFF;
  int lineweight = 25;
};

// A multiline style (MLINESTYLE object): element offsets and colours, fill and caps.
struct MLineStyle {
  struct Element {
    double offset = 0;
    long long colour = 256;   // colour number, 256 by layer, 0 by block
  };
  std::vector<Element> elements;
  long long flags = 0;        // 1 fill, 2 miters, 16/256 square caps, 64/1024 round caps
  long long fill_colour = 256;
};

// The drawing's tables and objects the decoders look up.
struct DrawingTables {
  std::unordered_map<std::string, std::string> block_names;   // BLOCK_RECORD handle (upper case) -> name
  std::unordered_map<std::string, DimStyle> dim_styles;        // name (upper case) -> style
  DimStyle header_dim_style;                                   // from the header's $DIM variables
  std::unordered_map<std::string, MLineStyle> mline_styles;    // handle and name (upper case)
  int default_lineweight = 25;                                 // $LWDEFAULT
};

// Text plane to world for a text in the plane with normal `normal` whose baseline runs along
// `direction` (the plane's own x axis when that is zero or along the normal): x along the
// baseline, y across it, origin at `origin`.
Affine TextPlane(Vec3 normal, Vec3 direction, Vec3 origin);

class EntityOutput {
 public:
  virtual ~EntityOutput() = default;

  // Layer, colour and lineweight of an entity in `ctx` (layer "0" and BYBLOCK resolved).
  virtual Style StyleOf(const Fields& f, const Context& ctx) = 0;
  virtual std::uint32_t LayerRgb(int layer) const = 0;
  virtual Batch& BatchOf(const Style& s, const Context& ctx) = 0;
  // Counts `n` primitives against the drawing's limit; false (and nothing may be added) past it.
  virtual bool Budget(std::size_t n = 1) = 0;
  // Text in the drawing's code page (and \U+XXXX escapes) as UTF-8.
  virtual std::string Decode(std::string_view raw) const = 0;
  // Draws the block `name` (UTF-8) placed by `place` (block coordinates to world; with `from_base` the
  // block's base point is moved to the origin first) with the properties `s` for its layer "0"
  // and BYBLOCK entities; false when the drawing has no such block (or it cannot be drawn:
  // external, recursive, nested too deep, which the scene's note then says).
  virtual bool DrawBlock(std::string_view name, const Affine& place, bool from_base, const Style& s,
                         const Context& ctx) = 0;
  // Something the window could not show, for the scene's note.
  virtual void Note(const std::string& what) = 0;

  DrawingTables tables;

  Batch& Out(const Fields& f, const Context& ctx) { return BatchOf(StyleOf(f, ctx), ctx); }
  // `s` with the colour number `aci` (0 by block, 256 by layer, 1-255) or a raw 32-bit colour
  // of the newer objects (0xC2RRGGBB true colour, 0xC3 colour number, 0xC0 by layer, 0xC1 by block).
  Style WithColour(Style s, long long aci, const Context& ctx) const;
  Style WithRawColour(Style s, long long raw, const Context& ctx) const;

  // Primitives in object coordinates placed by `m`.
  void Segment(Batch& b, const Affine& m, Vec3 a, Vec3 c);
  void ArcOut(Batch& b, const Affine& m, Vec3 centre, Vec3 u, Vec3 v, double t0, double t1);
  void PolylineOut(Batch& b, const Affine& m, const std::vector<Vec3>& points, bool closed);
  // A filled area of `rings` (object coordinates, closed implicitly).
  void FillOut(Batch& b, const Affine& m, const std::vector<std::vector<Vec3>>& rings, bool nonzero);
  void RayOut(Batch& b, const Affine& m, Vec3 origin, Vec3 direction, bool both_ways);
  // A text placed by `m` (object to world): reference point, baseline direction and height
  // direction in the plan, so rotation, scaling and mirroring of block references carry over.
  void PlaceText(Text& t, const Affine& m, Vec3 at, double rotation, double height);
  // A paragraph text: `text` (UTF-8 with MTEXT formatting codes) at `insert` in the plane with
  // normal `normal`, the baseline along `direction`, attachment 1-9 (top left to bottom
  // right), wrapped at `width` (0: not wrapped).
  void MTextOut(Batch& b, const Affine& m, const std::string& text, Vec3 insert, Vec3 direction, Vec3 normal,
                double height, double width, long long attachment, double spacing_factor);
};

}  // namespace dvq::drawing
