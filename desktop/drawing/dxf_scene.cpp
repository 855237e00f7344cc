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
#include "drawing/point_labels.h"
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

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
// Coordinates beyond this are no drawing's: a damaged number rather than a far-away entity.
constexpr double kMaxCoordinate = 1e18;

[[noreturn]] void Damaged(const std::string& what) {
  throw dvp::PlatformError("Invalid DXF file: " + what, dvp::errnum::kInvalidCall);
}

std::string_view TypeOf(const Record& r) { return dvp::dxf::Trim(r[0].value); }

// The group values of one record, read strictly: a number that does not parse is damage.
class Fields {
 public:
  explicit Fields(const Record& r) : r_(r) {}

  const Tag* Find(int code) const {
    for (size_t i = 1; i < r_.size(); ++i)
      if (r_[i].code == code) return &r_[i];
    return nullptr;
  }
  std::string_view Raw(int code, std::string_view fallback = {}) const {
    const Tag* t = Find(code);
    return t ? std::string_view(t->value) : fallback;
  }
  double Number(const Tag& t) const {
    double v = 0;
    if (!dvp::dxf::ParseDouble(t.value, v) || !std::isfinite(v))
      Damaged(Describe() + ": group " + std::to_string(t.code) + " is not a number: '" + t.value + "'");
    if (std::fabs(v) > kMaxCoordinate)
      Damaged(Describe() + ": group " + std::to_string(t.code) + " is out of range: " + t.value);
    return v;
  }
  double Num(int code, double fallback = 0) const {
    const Tag* t = Find(code);
    return t ? Number(*t) : fallback;
  }
  long long Int(int code, long long fallback = 0) const {
    const Tag* t = Find(code);
    if (!t) return fallback;
    long long v = 0;
    if (dvp::dxf::ParseInt(t->value, v)) return v;
    double d = Number(*t);   // some writers put "1.0" where an integer belongs
    if (d != std::floor(d))
      Damaged(Describe() + ": group " + std::to_string(t->code) + " is not an integer: '" + t->value + "'");
    return static_cast<long long>(d);
  }
  Vec3 Point(int code, Vec3 fallback = {}) const {
    if (!Find(code)) return fallback;
    return {Num(code), Num(code + 10), Num(code + 20)};
  }
  Vec3 Extrusion() const {
    Vec3 n = Point(210, {0, 0, 1});
    return n.x == 0 && n.y == 0 && n.z == 0 ? Vec3{0, 0, 1} : n;
  }
  std::string Describe() const {
    std::string s(TypeOf(r_));
    if (const Tag* h = Find(5)) s += " (handle " + std::string(dvp::dxf::Trim(h->value)) + ")";
    return s;
  }
  const Record& record() const { return r_; }

 private:
  const Record& r_;
};

Vec2 Plan(Vec3 p) { return {p.x, p.y}; }

// Parameter range of an arc from `start` to `end` counter-clockwise: end > start, a full turn
// when they coincide.
void ArcRange(double start, double end, double& t0, double& t1) {
  double sweep = std::fmod(end - start, 2 * kPi);
  if (sweep <= 0) sweep += 2 * kPi;
  t0 = start;
  t1 = start + sweep;
}

struct Context {
  Affine m;                  // block coordinates to world coordinates
  int insert_layer = -1;     // layer of the outermost block reference
  int block_layer = -1;      // layer that entities on layer "0" take inside a block
  std::uint32_t block_rgb = 0xFFFFFF;   // colour of BYBLOCK entities
  int depth = 0;
};

struct Style {
  int layer = 0;
  std::uint32_t rgb = 0xFFFFFF;
};

struct PolyVertex {
  Vec3 p;
  double bulge = 0;
};

class Reader {
 public:
  Reader(std::string_view text, const ReadLimits& limits)
      : file_(dvp::dxf::ReadDrawing(std::string(text))), codec_("AC1009", ""), builder_(scene_), limits_(limits) {}

  Scene Run() {
    auto& recs = file_.records;
    if (recs.empty()) Damaged("the file holds no drawing (it is empty)");
    if (TypeOf(recs.back()) != "EOF") Damaged("the file ends before its EOF marker (it is truncated)");
    IndexSections();
    ReadHeader();
    ReadLayers();
    ReadBlocks();
    Context top;
    if (entities_.first < entities_.second) Entities(entities_.first, entities_.second, top);
    builder_.Finish();
    AttachLabels(scene_.survey_points, labels_);
    WriteNote();
    return std::move(scene_);
  }

 private:
  using Range = std::pair<size_t, size_t>;   // records [first, second)

  // ---------------------------------------------------------------------------------------
  // Sections, header, layers, blocks

  void IndexSections() {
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
      i = end;
    }
    if (!any) Damaged("the file has no sections");
  }

  void ReadHeader() {
    std::map<std::string, std::string> vars;
    if (header_) {
      const Record& h = file_.records[*header_];
      for (size_t i = 0; i + 1 < h.size(); ++i)
        if (h[i].code == 9 && h[i + 1].code != 9) vars[dvp::AsciiUpper(dvp::dxf::Trim(h[i].value))] = h[i + 1].value;
    }
    scene_.version = std::string(dvp::dxf::Trim(vars["$ACADVER"]));
    codec_ = dvp::dxf::TextCodec(scene_.version.empty() ? "AC1009" : scene_.version, vars["$DWGCODEPAGE"]);
    long long mode = 0;
    double size = 0;
    if (vars.count("$PDMODE") && !dvp::dxf::ParseInt(vars["$PDMODE"], mode))
      Damaged("header variable $PDMODE is not an integer: '" + vars["$PDMODE"] + "'");
    if (vars.count("$PDSIZE") && (!dvp::dxf::ParseDouble(vars["$PDSIZE"], size) || !std::isfinite(size)))
      Damaged("header variable $PDSIZE is not a number: '" + vars["$PDSIZE"] + "'");
    scene_.pdmode = static_cast<int>(std::clamp<long long>(mode, -1000, 1000));
    scene_.pdsize = size;
  }

  void ReadLayers() {
    auto& recs = file_.records;
    for (size_t i = tables_.first; i < tables_.second; ++i) {
      if (TypeOf(recs[i]) != "LAYER") continue;
      Fields f(recs[i]);
      std::string name = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
      if (name.empty() || layer_index_.count(dvp::AsciiUpper(name))) continue;
      Layer layer;
      layer.name = name;
      long long aci = f.Int(62, 7);
      layer.off = aci < 0;
      layer.frozen = (f.Int(70) & 1) != 0;
      layer.color_index = static_cast<int>(std::llabs(aci));
      layer.rgb = f.Find(420) ? static_cast<std::uint32_t>(f.Int(420) & 0xFFFFFF) : AciToRgb(layer.color_index);
      layer_index_[dvp::AsciiUpper(name)] = static_cast<int>(scene_.layers.size());
      scene_.layers.push_back(std::move(layer));
    }
    LayerOf("0");   // every drawing has layer 0
  }

  int LayerOf(std::string_view decoded_name) {
    std::string key = dvp::AsciiUpper(decoded_name);
    auto it = layer_index_.find(key);
    if (it != layer_index_.end()) return it->second;
    Layer layer;   // an entity's layer missing from the table: white and shown
    layer.name = std::string(decoded_name);
    layer.rgb = AciToRgb(7);
    layer_index_[key] = static_cast<int>(scene_.layers.size());
    scene_.layers.push_back(std::move(layer));
    return layer_index_[key];
  }

  void ReadBlocks() {
    auto& recs = file_.records;
    for (size_t i = blocks_range_.first; i < blocks_range_.second; ++i) {
      if (TypeOf(recs[i]) != "BLOCK") continue;
      Fields f(recs[i]);
      Block b;
      b.base = f.Point(10);
      b.external = (f.Int(70) & 4) != 0;
      size_t end = i + 1;
      while (end < blocks_range_.second && TypeOf(recs[end]) != "ENDBLK") ++end;
      b.first = i + 1;
      b.last = end;
      blocks_.emplace(dvp::AsciiUpper(codec_.Decode(dvp::dxf::Trim(f.Raw(2)))), b);
      i = end;
    }
  }

  // ---------------------------------------------------------------------------------------
  // Entities

  void Entities(size_t first, size_t last, const Context& ctx) {
    auto& recs = file_.records;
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

  Style StyleOf(const Fields& f, const Context& ctx) {
    Style s;
    std::string layer = codec_.Decode(dvp::dxf::Trim(f.Raw(8, "0")));
    s.layer = layer == "0" && ctx.block_layer >= 0 ? ctx.block_layer : LayerOf(layer);
    if (f.Find(420)) {
      s.rgb = static_cast<std::uint32_t>(f.Int(420) & 0xFFFFFF);
      return s;
    }
    long long aci = f.Int(62, 256);
    if (aci == 0) s.rgb = ctx.block_rgb;
    else if (aci == 256 || aci < -255 || aci > 256) s.rgb = scene_.layers[static_cast<size_t>(s.layer)].rgb;
    else s.rgb = AciToRgb(static_cast<int>(std::llabs(aci)));
    return s;
  }

  bool Budget(std::size_t n = 1) {
    if (primitives_ + n > limits_.max_primitives) {
      over_budget_ = true;
      return false;
    }
    primitives_ += n;
    return true;
  }

  void Entity(const std::string& type, size_t at, size_t end, const Context& ctx) {
    const Record& rec = file_.records[at];
    Fields f(rec);
    if (ctx.depth == 0 && f.Int(67) == 1) return;   // paper space
    if (f.Int(60) == 1) return;                      // invisible
    if (type == "LINE") return Line(f, ctx);
    if (type == "POINT") return PointEntity(f, ctx);
    if (type == "CIRCLE" || type == "ARC") return CircleOrArc(f, ctx, type == "ARC");
    if (type == "ELLIPSE") return Ellipse(f, ctx);
    if (type == "LWPOLYLINE") return LwPolyline(f, ctx);
    if (type == "POLYLINE") return Polyline(f, at, end, ctx);
    if (type == "3DFACE" || type == "SOLID" || type == "TRACE") return Face(f, ctx, type == "3DFACE");
    if (type == "TEXT" || type == "ATTRIB") return TextEntity(f, ctx, type == "ATTRIB");
    if (type == "MTEXT") return MText(f, ctx);
    if (type == "INSERT") {
      Reference(f, ctx, false);
      for (size_t k = at + 1; k < end; ++k)
        if (TypeOf(file_.records[k]) == "ATTRIB") Entity("ATTRIB", k, k + 1, ctx);
      return;
    }
    if (type == "DIMENSION") return Reference(f, ctx, true);
    if (type == "VERTEX" || type == "SEQEND" || type == "ATTDEF" || type == "VIEWPORT") return;
    ++skipped_[type];
  }

  Batch& Out(const Fields& f, const Context& ctx) {
    Style s = StyleOf(f, ctx);
    return builder_.BatchFor(s.layer, ctx.insert_layer, s.rgb);
  }

  void Segment(Batch& b, const Affine& m, Vec3 a, Vec3 c) {
    if (!Budget()) return;
    b.segments.push_back(Plan(m.Apply(a)));
    b.segments.push_back(Plan(m.Apply(c)));
  }

  void ArcOut(Batch& b, const Affine& m, Vec3 centre, Vec3 u, Vec3 v, double t0, double t1) {
    if (!Budget()) return;
    b.arcs.push_back(Arc{Plan(m.Apply(centre)), Plan(m.Linear(u)), Plan(m.Linear(v)), t0, t1});
  }

  void Line(const Fields& f, const Context& ctx) {
    Segment(Out(f, ctx), ctx.m, f.Point(10), f.Point(11));
  }

  void PointEntity(const Fields& f, const Context& ctx) {
    if (!Budget()) return;
    Style s = StyleOf(f, ctx);
    Vec3 p = ctx.m.Apply(f.Point(10));
    builder_.BatchFor(s.layer, ctx.insert_layer, s.rgb).points.push_back(Plan(p));
    if (ctx.depth == 0) scene_.survey_points.push_back(SurveyPoint{p.x, p.y, p.z, s.layer, {}, {}});
  }

  void CircleOrArc(const Fields& f, const Context& ctx, bool arc) {
    double r = f.Num(40);
    if (!(r > 0)) return;
    double t0 = 0, t1 = 2 * kPi;
    if (arc) ArcRange(f.Num(50) * kDegree, f.Num(51) * kDegree, t0, t1);
    Affine m = ctx.m * Affine::Ocs(f.Extrusion());
    ArcOut(Out(f, ctx), m, f.Point(10), {r, 0, 0}, {0, r, 0}, t0, t1);
  }

  void Ellipse(const Fields& f, const Context& ctx) {
    Vec3 major = f.Point(11), n = Normalized(f.Extrusion());
    double ratio = f.Num(40, 1);
    Vec3 minor = Cross(n, major);
    minor = {minor.x * ratio, minor.y * ratio, minor.z * ratio};
    double t0 = 0, t1 = 2 * kPi;
    ArcRange(f.Num(41, 0), f.Num(42, 2 * kPi), t0, t1);
    ArcOut(Out(f, ctx), ctx.m, f.Point(10), major, minor, t0, t1);
  }

  // A 2-D polyline in object coordinates: straight segments and bulged (arc) segments.
  void Polyline2d(Batch& b, const Affine& m, const std::vector<PolyVertex>& v, bool closed) {
    const size_t n = v.size();
    for (size_t i = 0; i + 1 < n || (closed && n > 2 && i < n); ++i) {
      const PolyVertex& a = v[i];
      const PolyVertex& c = v[(i + 1) % n];
      if (std::fabs(a.bulge) < 1e-12) {
        Segment(b, m, a.p, c.p);
        continue;
      }
      // Bulge = tan(sweep / 4); the centre lies on the chord's perpendicular bisector.
      double dx = c.p.x - a.p.x, dy = c.p.y - a.p.y;
      if (dx == 0 && dy == 0) continue;
      double k = (1 - a.bulge * a.bulge) / (4 * a.bulge);
      Vec3 centre{(a.p.x + c.p.x) / 2 - dy * k, (a.p.y + c.p.y) / 2 + dx * k, a.p.z};
      double r = std::hypot(a.p.x - centre.x, a.p.y - centre.y);
      double start = std::atan2(a.p.y - centre.y, a.p.x - centre.x);
      double sweep = 4 * std::atan(a.bulge);
      double t0 = sweep > 0 ? start : start + sweep;
      ArcOut(b, m, centre, {r, 0, 0}, {0, r, 0}, t0, t0 + std::fabs(sweep));
    }
  }

  void LwPolyline(const Fields& f, const Context& ctx) {
    std::vector<PolyVertex> v;
    double elevation = f.Num(38);
    for (const Tag& t : f.record()) {
      if (t.code == 10) v.push_back(PolyVertex{{f.Number(t), 0, elevation}, 0});
      else if (t.code == 20 && !v.empty()) v.back().p.y = f.Number(t);
      else if (t.code == 42 && !v.empty()) v.back().bulge = f.Number(t);
    }
    Polyline2d(Out(f, ctx), ctx.m * Affine::Ocs(f.Extrusion()), v, (f.Int(70) & 1) != 0);
  }

  void Polyline(const Fields& f, size_t at, size_t end, const Context& ctx) {
    const long long flags = f.Int(70);
    Batch& b = Out(f, ctx);
    std::vector<PolyVertex> v;
    std::vector<const Record*> faces;
    for (size_t k = at + 1; k < end; ++k) {
      const Record& r = file_.records[k];
      if (TypeOf(r) != "VERTEX") continue;
      Fields vf(r);
      long long vflags = vf.Int(70);
      if (flags & 64) {
        if ((vflags & 128) && !(vflags & 64)) faces.push_back(&r);
        else v.push_back({vf.Point(10), 0});
      } else if (!(vflags & 16)) {   // frame points of a spline fit are not part of the curve
        v.push_back({vf.Point(10), vf.Num(42)});
      }
    }
    if (flags & 64) return PolyfaceEdges(b, ctx.m, v, faces);
    if (flags & 16) return MeshGrid(b, ctx.m, v, f.Int(71), f.Int(72), flags);
    if (flags & 8) {
      for (auto& p : v) p.bulge = 0;
      return Polyline2d(b, ctx.m, v, (flags & 1) != 0);
    }
    double elevation = f.Point(10).z;
    for (auto& p : v) p.p.z = elevation;
    Polyline2d(b, ctx.m * Affine::Ocs(f.Extrusion()), v, (flags & 1) != 0);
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
        if (c != 0) corner[n++] = c;
      }
      for (int k = 0; k < n; ++k) {
        long long a = corner[k], c = std::llabs(corner[(k + 1) % n]);
        if (a < 0) continue;
        if (a == c || a > nv || c > nv || c == 0) continue;
        std::uint64_t key = static_cast<std::uint64_t>(std::min(a, c)) << 32 | static_cast<std::uint64_t>(std::max(a, c));
        if (!seen.insert(key).second) continue;
        Segment(b, m, v[static_cast<size_t>(a - 1)].p, v[static_cast<size_t>(c - 1)].p);
      }
    }
  }

  void MeshGrid(Batch& b, const Affine& m, const std::vector<PolyVertex>& v, long long rows, long long cols,
                long long flags) {
    // Counts that do not fit the vertices (a damaged header) give the vertices as a polyline.
    const auto n = static_cast<long long>(v.size());
    if (rows < 1 || cols < 1 || rows > n || cols > n || rows * cols > n) return Polyline2d(b, m, v, false);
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
    Vec3 c[4] = {f.Point(10), f.Point(11), f.Point(12), f.Point(13, f.Point(12))};
    Batch& b = Out(f, ctx);
    if (face3d) {
      long long hidden = f.Int(70);
      for (int k = 0; k < 4; ++k) {
        Vec3 a = c[k], e = c[(k + 1) % 4];
        if ((hidden >> k & 1) || (a.x == e.x && a.y == e.y && a.z == e.z)) continue;
        Segment(b, ctx.m, a, e);
      }
      return;
    }
    // SOLID and TRACE: corners in the order 1 2 4 3 around the outline.
    Affine m = ctx.m * Affine::Ocs(f.Extrusion());
    const int order[5] = {0, 1, 3, 2, 0};
    for (int k = 0; k < 4; ++k) Segment(b, m, c[order[k]], c[order[k + 1]]);
  }

  // A text placed by `m` (object to world): reference point, baseline direction and height
  // direction in the plan, so rotation, scaling and mirroring of block references carry over.
  void PlaceText(Text& t, const Affine& m, Vec3 at, double rotation, double height) {
    Vec3 dir = m.Linear({std::cos(rotation), std::sin(rotation), 0});
    Vec3 up = m.Linear({-std::sin(rotation), std::cos(rotation), 0});
    double len = std::hypot(dir.x, dir.y);
    double cross = dir.x * up.y - dir.y * up.x;
    t.at = Plan(m.Apply(at));
    t.rotation = std::atan2(dir.y, dir.x);
    double up_scale = len > 0 ? std::fabs(cross) / len : 0;
    t.height = height * up_scale;
    if (up_scale > 0) t.width_factor *= len / up_scale;
    if (cross < 0) t.upside_down = !t.upside_down;   // a mirrored reference mirrors its texts
    t.line_spacing *= up_scale;
    t.wrap_width *= len;
  }

  void TextEntity(const Fields& f, const Context& ctx, bool attrib) {
    if (attrib && (f.Int(70) & 1)) return;   // invisible attribute
    double height = f.Num(40);
    std::string raw(f.Raw(1));
    if (!(height > 0) || raw.empty()) return;
    Text t;
    t.lines.push_back(PlainText(codec_.Decode(raw)));
    t.width_factor = f.Num(41, 1);
    if (t.width_factor == 0) t.width_factor = 1;
    long long generation = f.Int(71);
    if (generation & 2) t.width_factor = -t.width_factor;
    t.upside_down = (generation & 4) != 0;
    long long h = f.Int(72), v = f.Int(attrib ? 74 : 73);
    Vec3 insert = f.Point(10), align = f.Point(11, insert);
    double rotation = f.Num(50) * kDegree;
    Vec3 at = insert;
    if (h == 3 || h == 5) {   // aligned and fit: along the line from the insertion point
      if (align.x != insert.x || align.y != insert.y) rotation = std::atan2(align.y - insert.y, align.x - insert.x);
    } else if (h != 0 || v != 0) {
      at = align;
      t.halign = h == 1 || h == 4 ? Text::HAlign::Center : h == 2 ? Text::HAlign::Right : Text::HAlign::Left;
      t.valign = h == 4 || v == 2 ? Text::VAlign::Middle
                 : v == 1         ? Text::VAlign::Bottom
                 : v == 3         ? Text::VAlign::Top
                                  : Text::VAlign::Baseline;
    }
    if (!Budget()) return;
    PlaceText(t, ctx.m * Affine::Ocs(f.Extrusion()), at, rotation, height);
    if (ctx.depth == 0 && !attrib) labels_.push_back(Label{insert.x, insert.y, insert.z, t.lines[0]});
    Out(f, ctx).texts.push_back(std::move(t));
  }

  void MText(const Fields& f, const Context& ctx) {
    double height = f.Num(40);
    std::string raw;
    for (const Tag& tag : f.record())
      if (tag.code == 3) raw += tag.value;
    raw += f.Raw(1);
    if (!(height > 0) || raw.empty()) return;
    Text t;
    t.lines = MTextLines(codec_.Decode(raw));
    t.line_spacing = height * 5.0 / 3.0 * f.Num(44, 1);
    t.wrap_width = std::max(0.0, f.Num(41));
    long long attach = std::clamp<long long>(f.Int(71, 1), 1, 9);
    t.valign = attach <= 3 ? Text::VAlign::Top : attach <= 6 ? Text::VAlign::Middle : Text::VAlign::Bottom;
    t.halign = attach % 3 == 1 ? Text::HAlign::Left : attach % 3 == 2 ? Text::HAlign::Center : Text::HAlign::Right;
    // The direction is a world vector (group 11) or an angle in the entity's plane (group 50).
    Affine ocs = Affine::Ocs(f.Extrusion());
    Vec3 dir = f.Find(11) ? f.Point(11) : ocs.Linear({std::cos(f.Num(50)), std::sin(f.Num(50)), 0});
    Vec3 n = Normalized(f.Extrusion());
    Vec3 ydir = Normalized(Cross(n, dir));
    Vec3 xdir = Normalized(dir);
    // Text plane to world: x along the direction, y across it, origin at the insertion point.
    const Affine plane = Affine::Axes(xdir, ydir, n, f.Point(10));
    if (!Budget()) return;
    PlaceText(t, ctx.m * plane, {0, 0, 0}, 0, height);
    Out(f, ctx).texts.push_back(std::move(t));
  }

  // INSERT (with column and row copies) and DIMENSION (its picture is an anonymous block
  // drawn where it stands).
  void Reference(const Fields& f, const Context& ctx, bool dimension) {
    std::string name = codec_.Decode(dvp::dxf::Trim(f.Raw(2)));
    std::string key = dvp::AsciiUpper(name);
    auto it = blocks_.find(key);
    if (it == blocks_.end()) {
      if (!dimension) notes_.insert("block \"" + name + "\" is not defined");
      return;
    }
    const Block& block = it->second;
    if (block.external) {
      notes_.insert("external reference \"" + name + "\" is not loaded");
      return;
    }
    if (std::find(block_stack_.begin(), block_stack_.end(), key) != block_stack_.end()) {
      notes_.insert("block \"" + name + "\" contains itself");
      return;
    }
    if (ctx.depth >= limits_.max_block_depth) {
      notes_.insert("block references nested deeper than " + std::to_string(limits_.max_block_depth) + " levels");
      return;
    }
    Style s = StyleOf(f, ctx);
    Context child;
    child.insert_layer = ctx.insert_layer < 0 ? s.layer : ctx.insert_layer;
    child.block_layer = s.layer;
    child.block_rgb = s.rgb;
    child.depth = ctx.depth + 1;
    block_stack_.push_back(key);
    if (dimension) {
      child.m = ctx.m;
      Entities(block.first, block.last, child);
    } else {
      Vec3 scale{f.Num(41, 1), f.Num(42, 1), f.Num(43, 1)};
      long long columns = std::max<long long>(1, f.Int(70, 1)), rows = std::max<long long>(1, f.Int(71, 1));
      Affine place = ctx.m * Affine::Ocs(f.Extrusion()) * Affine::Translation(f.Point(10)) *
                     Affine::RotationZ(f.Num(50) * kDegree);
      Affine local = Affine::Scale(scale) * Affine::Translation({-block.base.x, -block.base.y, -block.base.z});
      // Every copy counts against the limit, so that copies of an empty block end as well.
      for (long long row = 0; row < rows && !over_budget_; ++row)
        for (long long col = 0; col < columns && Budget(); ++col) {
          child.m = place * Affine::Translation({static_cast<double>(col) * f.Num(44),
                                                 static_cast<double>(row) * f.Num(45), 0}) * local;
          Entities(block.first, block.last, child);
        }
    }
    block_stack_.pop_back();
  }

  void WriteNote() {
    std::string note;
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

  struct Block {
    Vec3 base;
    size_t first = 0, last = 0;
    bool external = false;
  };

  dvp::dxf::TagFile file_;
  dvp::dxf::TextCodec codec_;
  Scene scene_;
  SceneBuilder builder_;
  ReadLimits limits_;
  std::optional<size_t> header_;
  Range tables_{0, 0}, blocks_range_{0, 0}, entities_{0, 0};
  std::unordered_map<std::string, int> layer_index_;
  std::unordered_map<std::string, Block> blocks_;
  std::vector<std::string> block_stack_;
  std::vector<Label> labels_;
  std::size_t primitives_ = 0;
  bool over_budget_ = false;
  std::set<std::string> notes_;
  std::map<std::string, int> skipped_;
};

}  // namespace

Scene ReadScene(std::string_view dxf_text, const ReadLimits& limits) { return Reader(dxf_text, limits).Run(); }

Scene LoadScene(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    throw dvp::PlatformError(file.string() + ": is a folder, not a drawing", dvp::errnum::kFileNotFound);
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
    throw dvp::PlatformError(file.string() + ": is not a file (a device or a pipe), not a drawing",
                             dvp::errnum::kFileNotFound);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    int err = errno;
    throw dvp::PlatformError(file.string() + ": " + (err ? std::strerror(err) : "cannot be read"),
                             dvp::errnum::kFileNotFound);
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad()) throw dvp::PlatformError(file.string() + ": cannot be read", dvp::errnum::kFileNotFound);
  try {
    return ReadScene(buf.str());
  } catch (const dvp::PlatformError& e) {
    throw dvp::PlatformError(file.string() + ": " + e.description(), e.number());
  }
}

}  // namespace dvq::drawing
