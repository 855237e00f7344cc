// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/dxf_scene.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "drawing/aci_palette.h"
#include "drawing/affine.h"
#include "drawing/entity_decoders.h"
#include "drawing/entity_output.h"
#include "drawing/ground.h"
#include "drawing/point_labels.h"
#include "drawing/polylines.h"
#include "drawing/scene_builder.h"
#include "drawing/text_codes.h"
#include "dvp/ascii.h"
#include "dvp/error.h"
#include "dxf/dxf_codepage.h"
#include "dxf/dxf_structure.h"
#include "dxf/dxf_tags.h"

namespace dvq::drawing {

namespace {

using dvp::dxf::Record;
using dvp::dxf::Tag;

// Reader does one read of a DXF text. Run walks the parsed records section by section and draws
// the entities. The public overrides are what the entity decoders call back into for styles,
// batches, the primitive budget, text decoding, nested blocks and notes.
class Reader : public EntityOutput {
 public:
  // The codec starts as AC1009 with no code page; ReadHeader replaces it before any table or
  // entity text is decoded. builder_ is built from scene_, which is declared before it.
  Reader(std::string_view text, const ReadLimits& limits)
      : file_(dvp::dxf::ReadDrawing(std::string(text))), codec_("AC1009", ""), builder_(scene_), limits_(limits) {}

  // The order matters. The header sets the codec, default lineweight and dimension defaults that
  // the tables use. Block names from the tables resolve the dimension styles. Blocks must be
  // indexed before any entity inserts them.
  Scene Run() {
    auto& recs = file_.records;
    if (recs.empty()) Damaged("the file holds no drawing (it is empty)");
    // A last record other than EOF is taken as a cut-off file.
    if (TypeOf(recs.back()) != "EOF") Damaged("the file ends before its EOF marker (it is truncated)");
    IndexSections();
    ReadHeader();
    ReadTables();
    ReadObjects();
    ReadBlocks();
    Context top;
    // At the top level, a "by block" lineweight (-2) resolves to the drawing's default.
    top.block_lineweight = tables.default_lineweight;
    // A file without an ENTITIES section keeps the empty range {0,0}, and no entity is drawn.
    if (entities_.first < entities_.second) Entities(entities_.first, entities_.second, top);
    builder_.Finish();
    scene_.grounds = grounds_.Finish();
    // Labels from top-level TEXT are matched to survey points only after all entities have been
    // read.
    AttachLabels(scene_.survey_points, labels_);
    WriteNote();
    return std::move(scene_);
  }

  // ---------------------------------------------------------------------------------------
  // What the entity decoders draw through

  Style StyleOf(const Fields& f, const Context& ctx) override {
    Style s;
    std::string layer = codec_.Decode(dvp::dxf::Trim(f.Raw(8, "0")));
    // An entity on layer 0 takes the enclosing reference's layer whenever block_layer is
    // non-negative, as Inside sets it. Otherwise layer 0 is looked up like any other. A missing
    // group 8 counts as layer 0.
    s.layer = layer == "0" && ctx.block_layer >= 0 ? ctx.block_layer : LayerOf(layer);
    const Layer& l = scene_.layers[static_cast<size_t>(s.layer)];
    const long long lw = f.Int(370, -1);
    // -1 means by layer, -2 by block, and 0 to 211 is the entity's own lineweight. Anything else,
    // such as -3 or 300, gives the drawing default.
    s.lineweight = lw == -1 ? l.lineweight : lw == -2 ? ctx.block_lineweight
                   : lw >= 0 && lw <= kMaxLineweight ? static_cast<int>(lw) : tables.default_lineweight;
    // A true colour (group 420, low 24 bits) overrides the colour index and the by-layer and
    // by-block rules.
    if (f.Find(420)) {
      s.rgb = static_cast<std::uint32_t>(f.Int(420) & 0xFFFFFF);
      return s;
    }
    long long aci = f.Int(62, 256);
    // 0 is by block. 256, and anything outside -255..255, is by layer. A negative index such as -5
    // is drawn as its absolute value, 5.
    if (aci == 0) s.rgb = ctx.block_rgb;
    else if (aci == 256 || aci < -255 || aci > 256) s.rgb = l.rgb;
    else s.rgb = AciToRgb(static_cast<int>(std::llabs(aci)));
    return s;
  }

  std::uint32_t LayerRgb(int layer) const override {
    // An index outside the layer list gives white.
    return layer >= 0 && static_cast<size_t>(layer) < scene_.layers.size() ? scene_.layers[static_cast<size_t>(layer)].rgb
                                                                            : 0xFFFFFF;
  }

  Batch& BatchOf(const Style& s, const Context& ctx) override {
    // Primitives are grouped by drawn layer, outermost reference layer, colour and lineweight.
    return builder_.BatchFor(s.layer, ctx.insert_layer, s.rgb, s.lineweight);
  }

  bool Budget(std::size_t n = 1) override {
    // A refused request adds nothing to the count and leaves over_budget_ set for good; WriteNote
    // reports it.
    if (primitives_ + n > limits_.max_primitives) {
      over_budget_ = true;
      return false;
    }
    primitives_ += n;
    return true;
  }

  std::string Decode(std::string_view raw) const override { return codec_.Decode(raw); }

  bool DrawBlock(std::string_view name, const Affine& place, bool from_base, const Style& s,
                 const Context& ctx) override {
    // Returns false only when no block has this name, so callers can fall back to their own data.
    // A block that may not be entered (external, containing itself, or nested too deep) returns
    // true, with a note, and draws nothing.
    const std::string key = dvp::AsciiUpper(dvp::dxf::Trim(name));
    auto it = blocks_.find(key);
    if (it == blocks_.end()) return false;
    if (!CanEnter(it->second, key, ctx)) return true;
    Context child = Inside(s, ctx);
    const Vec3 base = it->second.base;
    // With from_base, the block's base point is moved to the origin before place is applied.
    // Dimension and table blocks are placed without that shift.
    child.m = from_base ? place * Affine::Translation({-base.x, -base.y, -base.z}) : place;
    // The key stays on block_stack_ while the block's entities are drawn, which is how CanEnter
    // detects a block inside itself.
    block_stack_.push_back(key);
    // Entering a block costs one primitive, so deep or repeated nesting of empty blocks still uses
    // up the budget.
    if (Budget()) Entities(it->second.first, it->second.last, child);
    block_stack_.pop_back();
    return true;
  }

  // A set: a repeated note appears once, and notes come out sorted.
  void Note(const std::string& what) override { notes_.insert(what); }

 private:
  using Range = std::pair<size_t, size_t>;   // records [first, second)
  // last is the index of the ENDBLK record, or the section end when there is none. external comes
  // from bit 4 of group 70.
  struct Block {   // a block definition: its entities are the records [first, last)
    std::string name;
    Vec3 base;
    size_t first = 0, last = 0;
    bool external = false;
  };

  // Lineweights run from 0 to 2.11 mm.
  static constexpr long long kMaxLineweight = 211;

  // ---------------------------------------------------------------------------------------
  // Sections, header, tables, objects, blocks

  void IndexSections() {
    // Each SECTION runs to the next ENDSEC. Reaching EOF or the end of the records first is
    // reported as damage. Ranges exclude the SECTION and ENDSEC records, a repeated section name
    // replaces the earlier range, and unknown sections are passed over.
    auto& recs = file_.records;
    bool any = false;
    for (size_t i = 0; i < recs.size(); ++i) {
      if (TypeOf(recs[i]) != "SECTION") continue;
      any = true;
      const Tag* name = Fields(recs[i]).Find(2);
      std::string section = name ? dvp::AsciiUpper(dvp::dxf::Trim(name->value)) : "";
      size_t end = i + 1;
      while (end < recs.size() && TypeOf(recs[end]) != "ENDSEC" && TypeOf(recs[end]) != "EOF") ++end;
      if (end == recs.size() || TypeOf(recs[end]) != "ENDSEC")
        Damaged("section " + section + " has no ENDSEC");
      if (section == "HEADER") header_ = i;
      else if (section == "TABLES") tables_ = {i + 1, end};
      else if (section == "BLOCKS") blocks_range_ = {i + 1, end};
      else if (section == "ENTITIES") entities_ = {i + 1, end};
      else if (section == "OBJECTS") objects_ = {i + 1, end};
      // Jumps to the ENDSEC; the loop's ++i then moves past it.
      i = end;
    }
    if (!any) Damaged("the file has no sections");
  }

  void ReadHeader() {
    std::map<std::string, std::string> vars;
    if (header_) {
      const Record& h = file_.records[*header_];
      // The header is one record: each group 9 names a variable, and the tag after it is its
      // value. For a point variable only the first coordinate is kept, and a name followed
      // directly by another name gets no value.
      for (size_t i = 0; i + 1 < h.size(); ++i)
        if (h[i].code == 9 && h[i + 1].code != 9) vars[dvp::AsciiUpper(dvp::dxf::Trim(h[i].value))] = h[i + 1].value;
    }
    // vars[] adds an empty entry for a missing name. A file without $ACADVER therefore has an
    // empty version and is decoded as AC1009.
    scene_.version = std::string(dvp::dxf::Trim(vars["$ACADVER"]));
    codec_ = dvp::dxf::TextCodec(scene_.version.empty() ? "AC1009" : scene_.version, vars["$DWGCODEPAGE"]);
    long long mode = 0;
    double size = 0;
    // $PDMODE and $PDSIZE must parse when present, or the file is reported as damaged. When
    // absent, both stay 0, and the mode is clamped to -1000..1000.
    if (vars.count("$PDMODE") && !dvp::dxf::ParseInt(vars["$PDMODE"], mode))
      Damaged("header variable $PDMODE is not an integer: '" + vars["$PDMODE"] + "'");
    if (vars.count("$PDSIZE") && (!dvp::dxf::ParseDouble(vars["$PDSIZE"], size) || !std::isfinite(size)))
      Damaged("header variable $PDSIZE is not a number: '" + vars["$PDSIZE"] + "'");
    scene_.pdmode = static_cast<int>(std::clamp<long long>(mode, -1000, 1000));
    scene_.pdsize = size;
    // Variables that only shape how things look: a value that does not parse keeps the default.
    long long lw = 0, measurement = 0, fill = 1;
    // fill_mode_ changes only when $FILLMODE parses: 0 turns filling off, and any other integer
    // turns it on.
    if (dvp::dxf::ParseInt(vars["$FILLMODE"], fill)) fill_mode_ = fill != 0;
    // A $LWDEFAULT outside 0..211 keeps the earlier default lineweight.
    if (dvp::dxf::ParseInt(vars["$LWDEFAULT"], lw) && lw >= 0 && lw <= kMaxLineweight)
      tables.default_lineweight = static_cast<int>(lw);
    // Defaults gets true only when $MEASUREMENT parses and equals 1. Every $DIM header variable is
    // then applied on top of those defaults.
    tables.header_dim_style = DimStyle::Defaults(dvp::dxf::ParseInt(vars["$MEASUREMENT"], measurement) && measurement == 1);
    for (const auto& [name, value] : vars)
      if (name.rfind("$DIM", 0) == 0) tables.header_dim_style.SetHeader(name, value);
  }

  void ReadTables() {
    auto& recs = file_.records;
    // Block names get a pass of their own, so a DIMSTYLE can resolve block handles wherever it
    // stands in the tables. Keys are upper-cased handles (group 5), and values are decoded names.
    for (size_t i = tables_.first; i < tables_.second; ++i)   // names of blocks by handle, first
      if (TypeOf(recs[i]) == "BLOCK_RECORD") {
        Fields f(recs[i]);
        tables.block_names[dvp::AsciiUpper(dvp::dxf::Trim(f.Raw(5)))] = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
      }
    for (size_t i = tables_.first; i < tables_.second; ++i) {
      const std::string_view type = TypeOf(recs[i]);
      if (type == "LAYER") ReadLayer(Fields(recs[i]));
      if (type == "DIMSTYLE") {
        Fields f(recs[i]);
        // A dimension style starts from the header's dimension variables and applies each of its
        // own tags except its name (2) and handles (5, 105). Styles are keyed by upper-cased
        // decoded name, and a later style of the same name replaces an earlier one.
        DimStyle ds = tables.header_dim_style;
        for (const Tag& t : f)
          if (t.code != 2 && t.code != 5 && t.code != 105) ds.Set(t.code, t.value, tables.block_names);
        tables.dim_styles[dvp::AsciiUpper(codec_.Decode(dvp::dxf::Trim(f.Raw(2))))] = ds;
      }
    }
    // Runs after the LAYER records, so a layer 0 defined in the table keeps its settings; without
    // one, it is created here.
    LayerOf("0");   // every drawing has layer 0
  }

  void ReadLayer(const Fields& f) {
    std::string name = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
    // An unnamed layer is skipped. A name already seen, compared upper-cased, keeps its first
    // definition.
    if (name.empty() || layer_index_.count(dvp::AsciiUpper(name))) return;
    Layer layer;
    layer.name = name;
    // The colour defaults to 7. A negative colour marks the layer as off, and its absolute value
    // is the colour, so -3 is an off layer in colour 3. Bit 1 of group 70 freezes it.
    long long aci = f.Int(62, 7);
    layer.off = aci < 0;
    layer.frozen = (f.Int(70) & 1) != 0;
    layer.color_index = static_cast<int>(std::llabs(aci));
    layer.rgb = f.Find(420) ? static_cast<std::uint32_t>(f.Int(420) & 0xFFFFFF) : AciToRgb(layer.color_index);
    // With no group 370 (read as -3), or any value outside 0..211, the layer gets the drawing
    // default.
    const long long lw = f.Int(370, -3);
    layer.lineweight = lw >= 0 && lw <= kMaxLineweight ? static_cast<int>(lw) : tables.default_lineweight;
    layer_index_[dvp::AsciiUpper(name)] = static_cast<int>(scene_.layers.size());
    scene_.layers.push_back(std::move(layer));
  }

  // Names compare upper-cased. An unknown layer is created on first use, so later entities on it
  // share one entry.
  int LayerOf(std::string_view decoded_name) {
    std::string key = dvp::AsciiUpper(decoded_name);
    auto it = layer_index_.find(key);
    if (it != layer_index_.end()) return it->second;
    Layer layer;   // an entity's layer missing from the table: white and shown
    layer.name = std::string(decoded_name);
    layer.rgb = AciToRgb(7);
    layer.lineweight = tables.default_lineweight;
    layer_index_[key] = static_cast<int>(scene_.layers.size());
    scene_.layers.push_back(std::move(layer));
    return layer_index_[key];
  }

  // Multiline styles: fill colour and flags, then per element an offset (49) and a colour (62).
  void ReadObjects() {
    auto& recs = file_.records;
    for (size_t i = objects_.first; i < objects_.second; ++i) {
      if (TypeOf(recs[i]) != "MLINESTYLE") continue;
      Fields f(recs[i]);
      MLineStyle style;
      style.flags = f.Int(70);
      style.fill_colour = f.Int(62, 256);
      bool elements = false;
      // Element tags only count after group 71. A 49 starts an element with colour 256, a later 62
      // sets that element's colour, and a 62 before any element is not taken as an element colour.
      for (const Tag& t : f) {
        if (t.code == 71) elements = true;
        else if (elements && t.code == 49) style.elements.push_back({f.Number(t), 256});
        else if (elements && t.code == 62 && !style.elements.empty()) style.elements.back().colour = f.Integer(t);
      }
      // The style is filed under both its handle and its decoded name, since DrawMLine looks it up
      // by either. emplace keeps the first style under a repeated key, and an empty key is not
      // filed.
      for (const std::string& key : {dvp::AsciiUpper(dvp::dxf::Trim(f.Raw(5))), dvp::AsciiUpper(codec_.Decode(dvp::dxf::Trim(f.Raw(2))))})
        if (!key.empty()) tables.mline_styles.emplace(key, style);
    }
  }

  void ReadBlocks() {
    auto& recs = file_.records;
    for (size_t i = blocks_range_.first; i < blocks_range_.second; ++i) {
      // A block's entities run to its ENDBLK, or to the section end when that is missing. The
      // BLOCK and ENDBLK records themselves are outside the range.
      if (TypeOf(recs[i]) != "BLOCK") continue;
      Fields f(recs[i]);
      Block b;
      b.name = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
      b.base = f.Point(10);
      b.external = (f.Int(70) & 4) != 0;
      size_t end = i + 1;
      while (end < blocks_range_.second && TypeOf(recs[end]) != "ENDBLK") ++end;
      b.first = i + 1;
      b.last = end;
      // A repeated block name keeps its first definition.
      blocks_.emplace(dvp::AsciiUpper(b.name), b);
      i = end;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Entities

  void Entities(size_t first, size_t last, const Context& ctx) {
    auto& recs = file_.records;
    // Each pass hands one entity to Entity as the record range [i, next).
    for (size_t i = first; i < last;) {
      const Record& r = recs[i];
      std::string type = dvp::AsciiUpper(TypeOf(r));
      size_t next = i + 1;
      // Records that belong to this entity: vertices of a polyline, attributes of a reference.
      if (type == "POLYLINE" || type == "INSERT") {
        const char* member = type == "POLYLINE" ? "VERTEX" : "ATTRIB";
        while (next < last && TypeOf(recs[next]) == member) ++next;
        if (next < last && TypeOf(recs[next]) == "SEQEND") {
          Entity(type, i, next, ctx);
          i = next + 1;
          continue;
        }
      }
      Entity(type, i, next, ctx);
      i = next;
    }
  }

  void Entity(const std::string& type, size_t at, size_t end, const Context& ctx) {
    const Record& rec = file_.records[at];
    Fields f(rec);
    // Group 67 = 1 is skipped only at the top level; inside a block the flag does not hide an
    // entity.
    if (ctx.depth == 0 && f.Int(67) == 1) return;   // paper space
    if (f.Int(60) == 1) return;                      // invisible
    if (type == "LINE") return Line(f, ctx);
    if (type == "POINT") return PointEntity(f, ctx);
    if (type == "CIRCLE" || type == "ARC") return CircleOrArc(f, ctx, type == "ARC");
    if (type == "ELLIPSE") return Ellipse(f, ctx);
    if (type == "LWPOLYLINE") return LwPolyline(f, ctx);
    if (type == "POLYLINE") return Polyline(f, at, end, ctx);
    if (type == "3DFACE" || type == "SOLID" || type == "TRACE") return Face(f, ctx, type == "3DFACE");
    // ATTRIB is drawn like TEXT, but its flags can hide it and it takes its vertical alignment
    // from group 74.
    if (type == "TEXT" || type == "ATTRIB") return TextEntity(f, ctx, type == "ATTRIB" ? kAttribute : kText);
    // An attribute definition shows its tag where it stands in model space; inside a block
    // reference the attributes show the values instead.
    if (type == "ATTDEF") return ctx.depth == 0 ? TextEntity(f, ctx, kDefinition) : void();
    if (type == "MTEXT") return MText(f, ctx);
    if (type == "INSERT") return Insert(f, at, end, ctx);
    if (type == "DIMENSION" || type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION") return Dimension(f, ctx);
    if (type == "SPLINE") return DrawSpline(f, ctx, *this);
    if (type == "HATCH") return DrawHatch(f, ctx, *this);
    if (type == "LEADER") return DrawLeader(f, ctx, *this);
    if (type == "MULTILEADER" || type == "MLEADER") return DrawMultiLeader(f, ctx, *this);
    if (type == "MLINE") return DrawMLine(f, ctx, *this);
    if (type == "MESH") return DrawMesh(f, ctx, *this);
    if (type == "RAY" || type == "XLINE") return RayOut(Out(f, ctx), ctx.m, f.Point(10), f.Point(11), type == "XLINE");
    if (type == "ACAD_TABLE") return Table(f, ctx);
    // Parts met on their own, and viewports, draw nothing and are not counted as skipped.
    if (type == "VERTEX" || type == "SEQEND" || type == "VIEWPORT") return;
    // Any other type is drawn from its proxy graphics when it has some. Otherwise it is counted by
    // type for the note.
    if (!DrawProxyGraphics(f, ctx, *this)) ++skipped_[type];
  }

  void Line(const Fields& f, const Context& ctx) {
    Segment(Out(f, ctx), ctx.m, f.Point(10), f.Point(11));
  }

  void PointEntity(const Fields& f, const Context& ctx) {
    // Checked before anything is added, so a refused point is neither drawn nor listed.
    if (!Budget()) return;
    Vec3 p = ctx.m.Apply(f.Point(10));
    Batch& b = Out(f, ctx);
    b.points.push_back(Plan(p));
    // Only top-level points become survey points, in world coordinates after ctx.m and on the
    // batch's layer. AttachLabels fills in their labels at the end of Run.
    if (ctx.depth == 0) scene_.survey_points.push_back(SurveyPoint{p.x, p.y, p.z, b.layer, {}, {}});
  }

  void CircleOrArc(const Fields& f, const Context& ctx, bool arc) {
    double r = f.Num(40);
    // The radius must be positive; !(r > 0) also turns away NaN.
    if (!(r > 0)) return;
    double t0 = 0, t1 = 2 * kPi;
    // Groups 50 and 51, in degrees, become the arc's parameter range. A circle keeps 0 to 2π.
    if (arc) ArcRange(f.Num(50) * kDegree, f.Num(51) * kDegree, t0, t1);
    Affine m = ctx.m * Affine::Ocs(f.Extrusion());
    ArcOut(Out(f, ctx), m, f.Point(10), {r, 0, 0}, {0, r, 0}, t0, t1);
  }

  void Ellipse(const Fields& f, const Context& ctx) {
    Vec3 major = f.Point(11), n = Normalized(f.Extrusion());
    double ratio = f.Num(40, 1);
    // The minor axis is normal × major, times the ratio. Major (2,0,0), normal (0,0,1) and ratio
    // 0.5 give (0,2,0) × 0.5 = (0,1,0). Groups 41 and 42 are parameters in radians, a full turn by
    // default.
    Vec3 minor = Cross(n, major);
    minor = {minor.x * ratio, minor.y * ratio, minor.z * ratio};
    double t0 = 0, t1 = 2 * kPi;
    ArcRange(f.Num(41, 0), f.Num(42, 2 * kPi), t0, t1);
    ArcOut(Out(f, ctx), ctx.m, f.Point(10), major, minor, t0, t1);
  }

  // Widths: the vertex's own start and end width (40, 41), else the constant width (43).
  void LwPolyline(const Fields& f, const Context& ctx) {
    std::vector<PolyVertex> v;
    const double elevation = f.Num(38), width = std::fabs(f.Num(43));
    for (const Tag& t : f) {
      // Each group 10 starts a vertex, with the constant width at both ends and the elevation as
      // z. Groups 20, 42, 40 and 41 then fill in that vertex. Tags before the first 10 are
      // skipped.
      if (t.code == 10) v.push_back(PolyVertex{{f.Number(t), 0, elevation}, 0, width, width});
      else if (v.empty()) continue;
      else if (t.code == 20) v.back().p.y = f.Number(t);
      else if (t.code == 42) v.back().bulge = f.Number(t);
      else if (t.code == 40) v.back().start_width = f.Number(t);
      else if (t.code == 41) v.back().end_width = f.Number(t);
    }
    DrawPolyline2d(*this, Out(f, ctx), ctx.m * Affine::Ocs(f.Extrusion()), v, (f.Int(70) & 1) != 0);
  }

  void Polyline(const Fields& f, size_t at, size_t end, const Context& ctx) {
    const long long flags = f.Int(70);
    Batch& b = Out(f, ctx);
    std::vector<PolyVertex> v;
    std::vector<const Record*> faces;
    const double start_width = f.Num(40), end_width = f.Num(41);   // defaults for the vertices
    for (size_t k = at + 1; k < end; ++k) {
      const Record& r = file_.records[k];
      if (TypeOf(r) != "VERTEX") continue;
      Fields vf(r);
      long long vflags = vf.Int(70);
      // For a polyface mesh (bit 64), vertex records with bit 128 but not bit 64 list a face's
      // corners, and all others are positions. Face records are kept as pointers into
      // file_.records.
      if (flags & 64) {
        if ((vflags & 128) && !(vflags & 64)) faces.push_back(&r);
        else v.push_back({vf.Point(10)});
      } else if (!(vflags & 16)) {   // frame points of a spline fit are not part of the curve
        // Each vertex's widths default to the polyline's groups 40 and 41; group 42 is its bulge.
        v.push_back({vf.Point(10), vf.Num(42), vf.Num(40, start_width), vf.Num(41, end_width)});
      }
    }
    if (flags & 64) {
      // A top-level polyface on a ground layer also feeds the ground surface, and its edges are
      // drawn as well.
      if (OnGround(b, ctx)) PolyfaceGround(b.layer, ctx.m, v, faces);
      return PolyfaceEdges(b, ctx.m, v, faces);
    }
    // Bit 16 is a polygon mesh of group 71 × group 72 vertices, and bit 8 a 3D polyline. Otherwise
    // it is a 2D polyline in its plane, at the z of the entity's group 10.
    if (flags & 16) return MeshGrid(b, ctx.m, v, f.Int(71), f.Int(72), flags);
    if (flags & 8) return PolylineOut(b, ctx.m, Positions(v), (flags & 1) != 0);
    double elevation = f.Point(10).z;
    for (auto& p : v) p.p.z = elevation;
    DrawPolyline2d(*this, b, ctx.m * Affine::Ocs(f.Extrusion()), v, (flags & 1) != 0);
  }

  static std::vector<Vec3> Positions(const std::vector<PolyVertex>& v) {
    std::vector<Vec3> pts;
    pts.reserve(v.size());
    for (const auto& p : v) pts.push_back(p.p);
    return pts;
  }

  // Every visible edge of every face once; corners given as negative numbers start an
  // invisible edge, numbers outside the vertex list are ignored.
  void PolyfaceEdges(Batch& b, const Affine& m, const std::vector<PolyVertex>& v,
                     const std::vector<const Record*>& faces) {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(faces.size() * 2);
    const long long nv = static_cast<long long>(v.size());
    for (const Record* r : faces) {
      Fields ff(*r);
      long long corner[4];
      int n = 0;
      for (int code = 71; code <= 74; ++code) {
        long long c = ff.Int(code);
        // Corners are 1-based, and a 0 is an absent corner. Groups 71..74 = 1, 2, 3, 0 give a face
        // of three corners.
        if (c != 0) corner[n++] = c;
      }
      for (int k = 0; k < n; ++k) {
        long long a = corner[k], c = std::llabs(corner[(k + 1) % n]);
        if (a < 0) continue;
        if (a == c || a > nv || c > nv || c == 0) continue;
        // The key packs the smaller corner and then the larger, so an edge shared by two faces is
        // drawn once whichever way they list it. Corners 1, 2, -3 draw 1–2 and 2–3, but not 3–1.
        std::uint64_t key = static_cast<std::uint64_t>(std::min(a, c)) << 32 | static_cast<std::uint64_t>(std::max(a, c));
        if (!seen.insert(key).second) continue;
        Segment(b, m, v[static_cast<size_t>(a - 1)].p, v[static_cast<size_t>(c - 1)].p);
      }
    }
  }

  // A ground surface's faces are the top-level faces of a ground layer.
  bool OnGround(const Batch& b, const Context& ctx) const {
    // Ground faces come only from the top level; ground layers are recognised by name.
    return ctx.depth == 0 && IsGroundLayer(scene_.layers[static_cast<size_t>(b.layer)].name);
  }

  void GroundFace(int layer, const Affine& m, const Vec3* c, int n) {
    auto at = [&](int k) {
      const Vec3 p = m.Apply(c[k]);
      return dvt::Vertex{p.x, p.y, p.z};
    };
    // A face of four corners is split along its 0–2 diagonal into two triangles.
    grounds_.Triangle(layer, at(0), at(1), at(2));
    if (n == 4) grounds_.Triangle(layer, at(0), at(2), at(3));
  }

  // Faces of three or four corners (a fourth equal to the third, or 0, makes a triangle).
  void PolyfaceGround(int layer, const Affine& m, const std::vector<PolyVertex>& v,
                      const std::vector<const Record*>& faces) {
    const long long nv = static_cast<long long>(v.size());
    for (const Record* r : faces) {
      Fields ff(*r);
      Vec3 c[4];
      int n = 0;
      bool sound = true;
      for (int code = 71; code <= 74 && sound; ++code) {
        const long long k = std::llabs(ff.Int(code));
        if (k == 0) continue;
        if (k > nv) sound = false;
        else if (const Vec3& p = v[static_cast<size_t>(k - 1)].p; n == 0 || p != c[n - 1])
          c[n++] = p;
      }
      // An index past the vertex list rejects the whole face. Corners are compared only with the
      // one just before, and a face with fewer than three left is skipped.
      if (sound && n >= 3) GroundFace(layer, m, c, n);
    }
  }

  void MeshGrid(Batch& b, const Affine& m, const std::vector<PolyVertex>& v, long long rows, long long cols,
                long long flags) {
    // Counts that do not fit the vertices (a damaged header) give the vertices as a polyline.
    const auto n = static_cast<long long>(v.size());
    // rows and cols are each checked against n before they are multiplied, which keeps rows * cols
    // within range. For example, 3 × 4 with 12 vertices passes, while 11 vertices are drawn as a
    // polyline.
    if (rows < 1 || cols < 1 || rows > n || cols > n || rows * cols > n) return PolylineOut(b, m, Positions(v), false);
    // Vertices run row by row, so (i, j) is index i * cols + j.
    auto at = [&](long long i, long long j) { return v[static_cast<size_t>(i * cols + j)].p; };
    for (long long i = 0; i < rows; ++i)
      for (long long j = 0; j < cols; ++j) {
        if (j + 1 < cols) Segment(b, m, at(i, j), at(i, j + 1));
        else if ((flags & 32) && cols > 2) Segment(b, m, at(i, j), at(i, 0));
        if (i + 1 < rows) Segment(b, m, at(i, j), at(i + 1, j));
        else if ((flags & 1) && rows > 2) Segment(b, m, at(i, j), at(0, j));
      }
  }

  void Face(const Fields& f, const Context& ctx, bool face3d) {
    // A missing fourth corner repeats the third, which makes a triangle.
    Vec3 c[4] = {f.Point(10), f.Point(11), f.Point(12), f.Point(13, f.Point(12))};
    Batch& b = Out(f, ctx);
    if (face3d) {
      if (OnGround(b, ctx)) GroundFace(b.layer, ctx.m, c, c[3] == c[2] ? 3 : 4);
      // Bit k of group 70 hides the edge from corner k to corner k+1. Edges of zero length are
      // skipped, so a triangle draws three edges.
      long long hidden = f.Int(70);
      for (int k = 0; k < 4; ++k) {
        Vec3 a = c[k], e = c[(k + 1) % 4];
        if ((hidden >> k & 1) || a == e) continue;
        Segment(b, ctx.m, a, e);
      }
      return;
    }
    // SOLID and TRACE: corners in the order 1 2 4 3 around the outline; filled unless the
    // drawing turns filling off ($FILLMODE 0).
    Affine m = ctx.m * Affine::Ocs(f.Extrusion());
    if (fill_mode_) return FillOut(b, m, {{c[0], c[1], c[3], c[2]}}, false);
    const int order[5] = {0, 1, 3, 2, 0};
    for (int k = 0; k < 4; ++k) Segment(b, m, c[order[k]], c[order[k + 1]]);
  }

  enum TextKind { kText, kAttribute, kDefinition };

  void TextEntity(const Fields& f, const Context& ctx, TextKind kind) {
    if (kind == kAttribute && (f.Int(70) & 1)) return;   // invisible attribute
    double height = f.Num(40);
    std::string raw(f.Raw(kind == kDefinition ? 2 : 1));   // a definition shows its tag
    // A zero, negative or NaN height, or empty text, draws nothing.
    if (!(height > 0) || raw.empty()) return;
    Text t;
    t.lines.push_back(PlainText(codec_.Decode(raw)));
    t.width_factor = f.Num(41, 1);
    // A width factor of 0 would give text of no width, so it is taken as 1.
    if (t.width_factor == 0) t.width_factor = 1;
    long long generation = f.Int(71);
    // Bit 2 of group 71 mirrors the text by negating the width factor; bit 4 turns it upside down.
    if (generation & 2) t.width_factor = -t.width_factor;
    t.upside_down = (generation & 4) != 0;
    // The vertical alignment is group 73 for TEXT but group 74 for ATTRIB and ATTDEF.
    long long h = f.Int(72), v = f.Int(kind == kText ? 73 : 74);
    Vec3 insert = f.Point(10), align = f.Point(11, insert);
    double rotation = f.Num(50) * kDegree;
    Vec3 at = insert;
    if (h == 3 || h == 5) {   // aligned and fit: along the line from the insertion point
      // The text stays at the insertion point, and only its angle follows the alignment point. If
      // the two points share x and y, the angle from group 50 is kept.
      if (align.x != insert.x || align.y != insert.y) rotation = std::atan2(align.y - insert.y, align.x - insert.x);
    } else if (h != 0 || v != 0) {
      // Any other justification places the text at group 11: h 1 or 4 centres it and 2 aligns it
      // right; h 4 or v 2 is middle, v 1 bottom and v 3 top. For example, h = 1 and v = 0 centre
      // it on its baseline. When both are 0, the insertion point and left baseline are used.
      at = align;
      t.halign = h == 1 || h == 4 ? Text::HAlign::Center : h == 2 ? Text::HAlign::Right : Text::HAlign::Left;
      t.valign = h == 4 || v == 2 ? Text::VAlign::Middle
                 : v == 1         ? Text::VAlign::Bottom
                 : v == 3         ? Text::VAlign::Top
                                  : Text::VAlign::Baseline;
    }
    // Budget is charged only once the text is known to be drawable.
    if (!Budget()) return;
    PlaceText(t, ctx.m * Affine::Ocs(f.Extrusion()), at, rotation, height);
    // Only top-level TEXT gives a label. It sits at the insertion point whatever the alignment and
    // carries the first line of plain text.
    if (ctx.depth == 0 && kind == kText) labels_.push_back(Label{insert.x, insert.y, insert.z, t.lines[0]});
    Out(f, ctx).texts.push_back(std::move(t));
  }

  // The direction is a world vector (group 11) or an angle in the entity's plane (group 50,
  // degrees). What follows an embedded object (group 101) is not read: Fields stops there.
  void MText(const Fields& f, const Context& ctx) {
    std::string raw;
    // The group 3 chunks come first, in file order, and group 1 ends the text.
    for (const Tag& tag : f)
      if (tag.code == 3) raw += tag.value;
    raw += f.Raw(1);
    const double angle = f.Num(50) * kDegree;
    // Without group 11, the angle from group 50 is turned into a world vector through the entity's
    // plane.
    const Vec3 dir = f.Find(11) ? f.Point(11) : Affine::Ocs(f.Extrusion()).Linear({std::cos(angle), std::sin(angle), 0});
    // Group 40 is the height, 41 the box width, 71 the attachment point (1 by default) and 44 the
    // line spacing factor (1 by default).
    MTextOut(Out(f, ctx), ctx.m, codec_.Decode(raw), f.Point(10), dir, f.Extrusion(), f.Num(40), f.Num(41),
             f.Int(71, 1), f.Num(44, 1));
  }

  // ---------------------------------------------------------------------------------------
  // Block references

  // Whether `block` can be drawn inside `ctx`; the note says why not.
  bool CanEnter(const Block& block, const std::string& key, const Context& ctx) {
    // Each of the three refusals leaves a note, which WriteNote joins. The depth limit comes from
    // ReadLimits.
    if (block.external) {
      notes_.insert("external reference \"" + block.name + "\" is not loaded");
      return false;
    }
    if (std::find(block_stack_.begin(), block_stack_.end(), key) != block_stack_.end()) {
      notes_.insert("block \"" + block.name + "\" contains itself");
      return false;
    }
    if (ctx.depth >= limits_.max_block_depth) {
      notes_.insert("block references nested deeper than " + std::to_string(limits_.max_block_depth) + " levels");
      return false;
    }
    return true;
  }

  // The context of a block's entities under a reference drawn with `s` in `ctx`.
  static Context Inside(const Style& s, const Context& ctx) {
    Context child;
    // insert_layer keeps the layer of the outermost reference through any nesting. The layer,
    // colour and lineweight for "by block" inside come from this reference.
    child.insert_layer = ctx.insert_layer < 0 ? s.layer : ctx.insert_layer;
    child.block_layer = s.layer;
    child.block_rgb = s.rgb;
    child.block_lineweight = s.lineweight;
    child.depth = ctx.depth + 1;
    return child;
  }

  // INSERT, with column and row copies, and its attributes, which follow the reference's
  // layer: a reference on a layer that is off hides them with it.
  void Insert(const Fields& f, size_t at, size_t end, const Context& ctx) {
    // The reference's own style decides the by-block properties inside the block and for its
    // attributes.
    const Style s = StyleOf(f, ctx);
    std::string name = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
    std::string key = dvp::AsciiUpper(name);
    auto it = blocks_.find(key);
    if (it == blocks_.end()) {
      // An undefined block is noted, but the reference's attributes are still drawn below.
      notes_.insert("block \"" + name + "\" is not defined");
    } else if (CanEnter(it->second, key, ctx)) {
      const Block& block = it->second;
      Context child = Inside(s, ctx);
      Vec3 scale{f.Num(41, 1), f.Num(42, 1), f.Num(43, 1)};
      long long columns = std::max<long long>(1, f.Int(70, 1)), rows = std::max<long long>(1, f.Int(71, 1));
      // Read right to left: the block base moves to the origin, is scaled, is offset by the copy's
      // column and row spacing (groups 44, 45), rotated by group 50, moved to group 10, then put
      // into the OCS. So the spacing runs along the rotated axes but is not scaled.
      Affine place = ctx.m * Affine::Ocs(f.Extrusion()) * Affine::Translation(f.Point(10)) *
                     Affine::RotationZ(f.Num(50) * kDegree);
      Affine local = Affine::Scale(scale) * Affine::Translation({-block.base.x, -block.base.y, -block.base.z});
      // The key stays on the stack for every copy, so a block that refers to itself is refused at
      // any depth. Once the budget is spent, the row loop stops as well.
      block_stack_.push_back(key);
      // Every copy counts against the limit, so that copies of an empty block end as well.
      for (long long row = 0; row < rows && !over_budget_; ++row)
        for (long long col = 0; col < columns && Budget(); ++col) {
          child.m = place * Affine::Translation({static_cast<double>(col) * f.Num(44),
                                                 static_cast<double>(row) * f.Num(45), 0}) * local;
          Entities(block.first, block.last, child);
        }
      block_stack_.pop_back();
    }
    // Attributes are drawn with ctx.m rather than a copy's transform, at the reference's depth.
    // Only the by-block colour, lineweight and outer layer come from the reference. They are drawn
    // even when the block is undefined or refused.
    Context attributes = ctx;
    attributes.insert_layer = ctx.insert_layer < 0 ? s.layer : ctx.insert_layer;
    attributes.block_rgb = s.rgb;
    attributes.block_lineweight = s.lineweight;
    for (size_t k = at + 1; k < end; ++k)
      if (TypeOf(file_.records[k]) == "ATTRIB") Entity("ATTRIB", k, k + 1, attributes);
  }

  // A dimension's picture is an anonymous block drawn where it stands (moved by group 12 when
  // the dimension has one); without the block it is drawn from its definition points.
  void Dimension(const Fields& f, const Context& ctx) {
    Affine place = ctx.m;
    // Group 12 is converted from the dimension's plane to world coordinates and moves the block.
    if (f.Find(12)) place = place * Affine::Translation(Affine::Ocs(f.Extrusion()).Apply(f.Point(12)));
    const std::string name = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
    // Falls back to the definition points only when no block is named or the name is unknown. A
    // refused block returns true and draws nothing.
    if (!name.empty() && DrawBlock(name, place, false, StyleOf(f, ctx), ctx)) return;
    DrawDimensionFromPoints(f, ctx, *this);
  }

  // A table's picture is an anonymous block placed at its insertion point.
  void Table(const Fields& f, const Context& ctx) {
    // Placed without subtracting the block's base point (from_base is false).
    const Affine place = ctx.m * Affine::Translation(f.Point(10));
    if (DrawBlock(codec_.Decode(dvp::dxf::Trim(f.Raw(2))), place, false, StyleOf(f, ctx), ctx)) return;
    // Without the block, proxy graphics are tried, and failing those a note is added.
    if (!DrawProxyGraphics(f, ctx, *this)) notes_.insert("table without its block");
  }

  void WriteNote() {
    std::string note;
    // Parts are joined with "; " in a fixed order: the budget first, then the sorted notes, then
    // the skipped types in alphabetical order with counts, as "not shown: 3 IMAGE, 1 WIPEOUT".
    auto add = [&](const std::string& s) { note += (note.empty() ? "" : "; ") + s; };
    if (over_budget_) add("the drawing expands to more than " + std::to_string(limits_.max_primitives) +
                          " elements; the rest is not shown");
    for (const auto& n : notes_) add(n);
    if (!skipped_.empty()) {
      std::string kinds;
      for (const auto& [type, count] : skipped_)
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(count) + " " + type;
      add("not shown: " + kinds);
    }
    scene_.note = note;
  }

  // The parsed records. The section ranges, header_ and each Block refer to them by index.
  dvp::dxf::TagFile file_;
  dvp::dxf::TextCodec codec_;
  Scene scene_;
  SceneBuilder builder_;
  GroundCollector grounds_;
  ReadLimits limits_;
  // The index of the HEADER record. When it is empty, every header variable takes its default.
  std::optional<size_t> header_;
  // [first, second) of each section's records; {0,0} when the section is missing.
  Range tables_{0, 0}, blocks_range_{0, 0}, entities_{0, 0}, objects_{0, 0};
  // Maps an upper-cased layer name to its index in scene_.layers.
  std::unordered_map<std::string, int> layer_index_;
  std::unordered_map<std::string, Block> blocks_;
  // Keys of the blocks being drawn, outermost first.
  std::vector<std::string> block_stack_;
  std::vector<Label> labels_;
  // The number of primitives granted so far by Budget.
  std::size_t primitives_ = 0;
  bool over_budget_ = false;
  bool fill_mode_ = true;   // SOLID and TRACE filled
  std::set<std::string> notes_;
  // A count per type of entities that could not be drawn; WriteNote lists them.
  std::map<std::string, int> skipped_;
};

}  // namespace

// Each call builds a fresh Reader, which keeps its own copy of the limits.
Scene ReadScene(std::string_view dxf_text, const ReadLimits& limits) { return Reader(dxf_text, limits).Run(); }

Scene LoadScene(const std::filesystem::path& file) {
  std::error_code ec;
  // Folders and non-regular files are turned away before opening, and each of these errors carries
  // kFileNotFound.
  if (std::filesystem::is_directory(file, ec))
    throw dvp::PlatformError(file.string() + ": is a folder, not a drawing", dvp::errnum::kFileNotFound);
  // If exists() fails (ec set), this test is skipped, and the open below reports the problem.
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
    throw dvp::PlatformError(file.string() + ": is not a file (a device or a pipe), not a drawing",
                             dvp::errnum::kFileNotFound);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    // errno is read straight after the failed open, before later calls can change it. A value of 0
    // gives a generic message.
    int err = errno;
    throw dvp::PlatformError(file.string() + ": " + (err ? dvp::SystemReason(err) : "cannot be read"),
                             dvp::errnum::kFileNotFound);
  }
  std::ostringstream buf;
  // The whole file is read in binary, so its bytes reach the parser unchanged.
  buf << in.rdbuf();
  if (in.bad()) throw dvp::PlatformError(file.string() + ": cannot be read", dvp::errnum::kFileNotFound);
  try {
    // Errors from ReadScene come back with the file name in front and keep their number; other
    // exceptions pass through unchanged.
    return ReadScene(buf.str());
  } catch (const dvp::PlatformError& e) {
    throw dvp::PlatformError(file.string() + ": " + e.description(), e.number());
  }
}

}  // namespace dvq::drawing
