// SPDX-License-Identifier: GPL-3.0-or-later
// Dimensions that come without their picture (a block): drawn from their definition points as
// a CAD program would draw them with the dimension style: extension lines, dimension line or
// arc, arrowheads (or ticks) and the measurement (or the text that replaces it).
//
// Definition points (world coordinates unless said): 10 a point on the dimension line (linear,
// aligned), the arc's location (angular by three points), the centre (radius) or the far end
// (diameter), the origin (ordinate); 11 the text's middle (object coordinates); 13 and 14 the
// measured points (linear, aligned, ordinate), the first line (angular), the arc's ends (arc
// length); 15 the second line's start (angular), the vertex (three points), the point on the
// curve (radius, diameter), the centre (arc length); 16 the arc's location (angular by lines).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/curves.h"
#include "drawing/entity_decoders.h"
#include "dvp/ascii.h"

namespace dvq::drawing {

DimStyle DimStyleOf(const Fields& f, const DrawingTables& t) {
  auto it = t.dim_styles.find(dvp::AsciiUpper(dvp::dxf::Trim(f.Raw(3))));
  DimStyle ds = it != t.dim_styles.end() ? it->second : t.header_dim_style;
  // The entity's own overrides: 1001 ACAD, 1000 DSTYLE, 1002 {, pairs of 1070 code and value, 1002 }.
  bool acad = false, inside = false, dstyle = false;
  for (const auto* tag = f.begin(); tag != f.end(); ++tag) {
    const std::string_view v = dvp::dxf::Trim(tag->value);
    if (tag->code == 1001) {
      acad = v == "ACAD";
      dstyle = inside = false;
    } else if (acad && tag->code == 1000 && !inside) {
      dstyle = v == "DSTYLE";
    } else if (acad && dstyle && tag->code == 1002) {
      inside = v == "{";
      if (!inside) dstyle = false;
    } else if (inside && tag->code == 1070 && tag + 1 != f.end()) {
      long long code = 0;
      if (dvp::dxf::ParseInt(tag->value, code)) ds.Set(static_cast<int>(code), (tag + 1)->value, t.block_names);
      ++tag;
    }
  }
  return ds;
}

namespace {

// Dimensions measure in the plan: products and lengths of x and y only.
double PlanDot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y; }
double Norm(Vec3 a) { return std::hypot(a.x, a.y); }
Vec3 Unit(Vec3 a) {
  const double n = Norm(a);
  return n > 0 ? Vec3{a.x / n, a.y / n, 0} : Vec3{1, 0, 0};
}
Vec3 Polar(double angle) { return {std::cos(angle), std::sin(angle), 0}; }
std::string Prefixed(const char* prefix, std::string text) { return text.insert(0, prefix); }
// Angle of `a` counter-clockwise from `from`, in [0, 2 pi).
double Ccw(double from, double a) { return std::fmod(std::fmod(a - from, 2 * kPi) + 2 * kPi, 2 * kPi); }

class DimensionPainter {
 public:
  DimensionPainter(const Fields& f, const Context& ctx, EntityOutput& out)
      : f_(f), ctx_(ctx), out_(out), style_(out.StyleOf(f, ctx)), ds_(DimStyleOf(f, out.tables)) {
    asz_ = ds_.arrow_size * ds_.scale;
    txt_ = ds_.text_height * ds_.scale;
    gap_ = ds_.text_gap * ds_.scale;
    exo_ = ds_.ext_offset * ds_.scale;
    exe_ = ds_.ext_extend * ds_.scale;
    ocs_ = Affine::Ocs(f.Extrusion());
  }

  void Draw() {
    const std::string type = dvp::AsciiUpper(TypeOf(f_.record()));
    if (type == "ARC_DIMENSION") return ArcLength();
    if (type == "LARGE_RADIAL_DIMENSION") return JoggedRadius();
    switch (f_.Int(70) & 7) {
      case 0: return Linear(false);
      case 1: return Linear(true);
      case 2: return AngleBetweenLines();
      case 3: return Diameter();
      case 4: return Radius();
      case 5: return AngleByPoints();
      case 6: return Ordinate();
      default: return;
    }
  }

 private:
  // Looked up each time: an arrowhead drawn from a block may add batches and move them.
  Batch& B() { return out_.BatchOf(style_, ctx_); }
  void Line(Vec3 a, Vec3 b) { out_.Segment(B(), ctx_.m, a, b); }
  // An arrowhead (or a tick when DIMTSZ is set) at `tip`, pointing along `d`.
  void Arrow(Vec3 tip, Vec3 d, int which) {
    if (ds_.tick_size > 0) return DrawArrowhead(out_, style_, ctx_, ctx_.m, "_OBLIQUE", tip, d, ds_.tick_size * ds_.scale * 2);
    std::string name = ds_.arrow_block;
    if (ds_.separate_arrows) name = which == 1 ? ds_.arrow_block1 : ds_.arrow_block2;
    DrawArrowhead(out_, style_, ctx_, ctx_.m, name, tip, d, asz_);
  }
  Vec3 Ocs(int code) const { return ocs_.Apply(f_.Point(code)); }
  // The dimension's text: the measurement, or group 1 where it replaces it ("<>" standing for
  // the measurement, a single blank for no text), at the text point or at `fallback`.
  void Label(const std::string& measured, Vec3 fallback, double angle) {
    std::string text = measured;
    if (const auto* t = f_.Find(1)) {
      const std::string given = out_.Decode(t->value);
      if (given == " ") return;
      if (!given.empty()) {
        text = given;
        const size_t at = text.find("<>");
        if (at != std::string::npos) text.replace(at, 2, measured);
      }
    }
    if (f_.Find(53) && f_.Num(53) != 0) angle = f_.Num(53) * kDegree;
    // Readable from below or from the right, as a drafter writes it.
    angle = std::remainder(angle, 2 * kPi);
    if (angle > kPi / 2 + 1e-9) angle -= kPi;
    if (angle <= -kPi / 2 + 1e-9) angle += kPi;
    const Vec3 at = f_.Find(11) ? Ocs(11) : fallback;
    out_.MTextOut(B(), ctx_.m, text, at, Polar(angle), f_.Extrusion(), txt_, 0, f_.Int(71, 5), 1);
  }
  double Measured(double computed) const {
    const double m = f_.Num(42, -1);
    return m >= 0 ? m : computed;
  }
  // The text's place beside a dimension line through `mid` along `u`: on it, or above it.
  Vec3 TextBeside(Vec3 mid, Vec3 u) const {
    if (ds_.text_above == 0) return mid;
    Vec3 n{-u.y, u.x, 0};
    if (n.y < 0 || (n.y == 0 && n.x > 0)) n = Mul(n, -1);   // above: up the page
    return Add(mid, Mul(n, txt_ / 2 + gap_));
  }
  // An extension line from `from` towards `to` (starting DIMEXO off the object, ending DIMEXE
  // beyond the dimension line).
  void Extension(Vec3 from, Vec3 to) {
    const Vec3 d = Sub(to, from);
    if (!(Norm(d) > 0)) return;
    const Vec3 e = Unit(d);
    Line(Add(from, Mul(e, exo_)), Add(to, Mul(e, exe_)));
  }

  void Linear(bool aligned) {
    const Vec3 p1 = f_.Point(13), p2 = f_.Point(14), on = f_.Point(10);
    const Vec3 u = aligned ? Unit(Sub(p2, p1)) : Polar(f_.Num(50) * kDegree);
    const Vec3 q1 = Add(on, Mul(u, PlanDot(Sub(p1, on), u))), q2 = Add(on, Mul(u, PlanDot(Sub(p2, on), u)));
    Extension(p1, q1);
    Extension(p2, q2);
    Line(q1, q2);
    if (Norm(Sub(q2, q1)) > 0) {
      Arrow(q1, Sub(q1, q2), 1);
      Arrow(q2, Sub(q2, q1), 2);
    }
    const double value = Measured(std::fabs(PlanDot(Sub(p2, p1), u)));
    Label(ds_.Format(value, false), TextBeside(Mul(Add(q1, q2), 0.5), u), std::atan2(u.y, u.x));
  }

  // An arc about `c` of radius `r` from angle `a0` counter-clockwise by `sweep`, with arrowheads
  // at both ends and extension lines from the points `e1` and `e2` where the arc passes beyond them.
  void DimensionArc(Vec3 c, double r, double a0, double sweep, const Vec3* e1, const Vec3* e2) {
    out_.ArcOut(B(), ctx_.m, c, {r, 0, 0}, {0, r, 0}, a0, a0 + sweep);
    const Vec3 s = Add(c, Mul(Polar(a0), r)), e = Add(c, Mul(Polar(a0 + sweep), r));
    Arrow(s, Polar(a0 - kPi / 2), 1);
    Arrow(e, Polar(a0 + sweep + kPi / 2), 2);
    auto extension = [&](const Vec3* p, double a) {
      if (!p) return;
      const double reach = PlanDot(Sub(*p, c), Polar(a));
      if (std::fabs(reach - r) > exo_) Extension(Add(c, Mul(Polar(a), reach)), Add(c, Mul(Polar(a), r)));
    };
    extension(e1, a0);
    extension(e2, a0 + sweep);
  }

  // Of the two arcs between the rays at angles a and b, the one through angle `through`.
  static void ArcThrough(double a, double b, double through, double& start, double& sweep) {
    if (Ccw(a, through) <= Ccw(a, b)) {
      start = a;
      sweep = Ccw(a, b);
    } else {
      start = b;
      sweep = Ccw(b, a);
    }
  }

  void AngleBetweenLines() {
    const Vec3 a1 = f_.Point(13), a2 = f_.Point(14), b1 = f_.Point(15), b2 = f_.Point(10), at = Ocs(16);
    const Vec3 da = Sub(a2, a1), db = Sub(b2, b1);
    const double den = da.x * db.y - da.y * db.x;
    if (std::fabs(den) < 1e-12) return;
    const double t = ((b1.x - a1.x) * db.y - (b1.y - a1.y) * db.x) / den;
    const Vec3 c = Add(a1, Mul(da, t));
    const double r = Norm(Sub(at, c)), through = std::atan2(at.y - c.y, at.x - c.x);
    // Each line gives two rays from the vertex; the arc spans the quadrant holding the arc point.
    double best_start = 0, best_sweep = 2 * kPi;
    for (double ra : {std::atan2(da.y, da.x), std::atan2(-da.y, -da.x)})
      for (double rb : {std::atan2(db.y, db.x), std::atan2(-db.y, -db.x)}) {
        double start = 0, sweep = 0;
        ArcThrough(ra, rb, through, start, sweep);
        if (sweep < best_sweep) best_start = start, best_sweep = sweep;
      }
    auto far_end = [&](Vec3 p, Vec3 q, double angle) {
      return PlanDot(Sub(p, c), Polar(angle)) > PlanDot(Sub(q, c), Polar(angle)) ? p : q;
    };
    const Vec3 e1 = far_end(a1, a2, best_start), e2 = far_end(b1, b2, best_start + best_sweep);
    const bool first_is_a = std::fabs(std::remainder(best_start - std::atan2(da.y, da.x), kPi)) < 1e-9;
    DimensionArc(c, r, best_start, best_sweep, first_is_a ? &e1 : &e2, first_is_a ? &e2 : &e1);
    Angular(c, r, best_start, best_sweep);
  }

  // The dimension arc of a dimension by three points (13, 14 on the arms, 15 the centre) through
  // the arc point 10: drawn with its extension lines; its centre, radius, start and sweep.
  struct ArcByPoints {
    Vec3 p1, p2, c;
    double r = 0, start = 0, sweep = 0;
  };
  ArcByPoints DrawArcByPoints() {
    ArcByPoints d{f_.Point(13), f_.Point(14), f_.Point(15)};
    const Vec3 at = f_.Point(10);
    const double a = std::atan2(d.p1.y - d.c.y, d.p1.x - d.c.x), b = std::atan2(d.p2.y - d.c.y, d.p2.x - d.c.x);
    ArcThrough(a, b, std::atan2(at.y - d.c.y, at.x - d.c.x), d.start, d.sweep);
    d.r = Norm(Sub(at, d.c));
    const bool from_first = d.start == a;
    DimensionArc(d.c, d.r, d.start, d.sweep, from_first ? &d.p1 : &d.p2, from_first ? &d.p2 : &d.p1);
    return d;
  }

  void AngleByPoints() {
    const ArcByPoints d = DrawArcByPoints();
    Angular(d.c, d.r, d.start, d.sweep);
  }

  void Angular(Vec3 c, double r, double start, double sweep) {
    const double mid = start + sweep / 2;
    const double value = f_.Find(42) ? f_.Num(42) : sweep;   // radians
    Label(ds_.Format(value / kDegree, true), Add(c, Mul(Polar(mid), r + txt_ / 2 + gap_)), mid - kPi / 2);
  }

  void Diameter() {
    const Vec3 p = f_.Point(15), q = f_.Point(10);
    if (!(Norm(Sub(p, q)) > 0)) return;
    Line(p, q);
    Arrow(p, Sub(p, q), 1);
    Arrow(q, Sub(q, p), 2);
    const Vec3 u = Unit(Sub(p, q));
    Label(Prefixed("\u2300", ds_.Format(Measured(Norm(Sub(p, q))), false)), TextBeside(Mul(Add(p, q), 0.5), u),
          std::atan2(u.y, u.x));
  }

  void Radius() {
    const Vec3 c = f_.Point(10), p = f_.Point(15);
    if (!(Norm(Sub(p, c)) > 0)) return;
    const Vec3 u = Unit(Sub(p, c));
    // From the text (where it stands outside the circle) or the centre to the point on the curve.
    Vec3 from = c;
    if (f_.Find(11)) {
      const Vec3 at = Ocs(11);
      if (Norm(Sub(at, c)) > Norm(Sub(p, c))) from = at;
    }
    Line(from, p);
    Arrow(p, Norm(Sub(p, from)) > 0 ? Sub(p, from) : u, 1);
    Label(Prefixed("R", ds_.Format(Measured(Norm(Sub(p, c))), false)), TextBeside(Mul(Add(p, c), 0.5), u),
          std::atan2(u.y, u.x));
  }

  void Ordinate() {
    const Vec3 origin = f_.Point(10), feature = f_.Point(13), end = f_.Point(14);
    const bool x_type = (f_.Int(70) & 64) != 0;
    Extension(feature, end);
    const double value = Measured(std::fabs(x_type ? feature.x - origin.x : feature.y - origin.y));
    const Vec3 u = Unit(Sub(end, feature));
    Label(ds_.Format(value, false), Add(end, Mul(u, txt_)), std::atan2(u.y, u.x));
  }

  void ArcLength() {
    const ArcByPoints d = DrawArcByPoints();
    const double mid = d.start + d.sweep / 2;
    const double value = Measured(Norm(Sub(d.p1, d.c)) * d.sweep);
    Label(Prefixed("\u2312", ds_.Format(value, false)), Add(d.c, Mul(Polar(mid), d.r + txt_ / 2 + gap_)),
          mid - kPi / 2);
  }

  void JoggedRadius() {
    const Vec3 c = f_.Point(10), chord = f_.Point(13), from = f_.Point(14), jog = f_.Point(15);
    if (!(Norm(Sub(chord, c)) > 0)) return;
    const Vec3 u = Unit(Sub(chord, c));
    // From the moved centre to the jog, across to the radius line and on to the curve.
    const Vec3 back_on_radius = Add(c, Mul(u, PlanDot(Sub(jog, c), u)));
    out_.PolylineOut(B(), ctx_.m, {from, jog, back_on_radius, chord}, false);
    Arrow(chord, u, 1);
    Label(Prefixed("R", ds_.Format(Measured(Norm(Sub(chord, c))), false)),
          TextBeside(Mul(Add(back_on_radius, chord), 0.5), u), std::atan2(u.y, u.x));
  }

  const Fields& f_;
  const Context& ctx_;
  EntityOutput& out_;
  Style style_;
  DimStyle ds_;
  Affine ocs_;
  double asz_ = 0, txt_ = 0, gap_ = 0, exo_ = 0, exe_ = 0;
};

}  // namespace

void DrawDimensionFromPoints(const Fields& f, const Context& ctx, EntityOutput& out) {
  DimensionPainter(f, ctx, out).Draw();
}

}  // namespace dvq::drawing
