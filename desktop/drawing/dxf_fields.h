// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The group values of one DXF record as the drawing window reads them: strictly (a number that
// does not parse is damage, reported with the entity's type and handle), and only up to an
// embedded object (group 101), whose copies of the entity's values must not override them.
#include <cmath>
#include <string>
#include <string_view>

#include "drawing/affine.h"
#include "drawing/scene.h"
#include "dvp/error.h"
#include "dxf/dxf_tags.h"

namespace dvq::drawing {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;
// Coordinates beyond this are no drawing's: a damaged number rather than a far-away entity.
constexpr double kMaxCoordinate = 1e18;

[[noreturn]] inline void Damaged(const std::string& what) {
  throw dvp::PlatformError("Invalid DXF file: " + what, dvp::errnum::kInvalidCall);
}

inline std::string_view TypeOf(const dvp::dxf::Record& r) { return dvp::dxf::Trim(r[0].value); }

inline Vec2 Plan(Vec3 p) { return {p.x, p.y}; }

// Parameter range of an arc from `start` to `end` counter-clockwise: end > start, a full turn
// when they coincide.
inline void ArcRange(double start, double end, double& t0, double& t1) {
  double sweep = std::fmod(end - start, 2 * kPi);
  if (sweep <= 0) sweep += 2 * kPi;
  t0 = start;
  t1 = start + sweep;
}

class Fields {
 public:
  using Tag = dvp::dxf::Tag;
  explicit Fields(const dvp::dxf::Record& r) : r_(r), end_(r.size()) {
    for (size_t i = 1; i < r.size(); ++i)
      if (r[i].code == 101) {
        end_ = i;
        break;
      }
  }

  // The entity's own tags (after the type, before an embedded object).
  const Tag* begin() const { return r_.data() + 1; }
  const Tag* end() const { return r_.data() + end_; }

  const Tag* Find(int code) const {
    for (size_t i = 1; i < end_; ++i)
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
  long long Integer(const Tag& t) const {
    long long v = 0;
    if (dvp::dxf::ParseInt(t.value, v)) return v;
    double d = Number(t);   // some writers put "1.0" where an integer belongs
    if (d != std::floor(d))
      Damaged(Describe() + ": group " + std::to_string(t.code) + " is not an integer: '" + t.value + "'");
    return static_cast<long long>(d);
  }
  long long Int(int code, long long fallback = 0) const {
    const Tag* t = Find(code);
    return t ? Integer(*t) : fallback;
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
  const dvp::dxf::Record& record() const { return r_; }

 private:
  const dvp::dxf::Record& r_;
  size_t end_;
};

// Reads the tags of a record in order, for entities whose groups repeat (vertices, boundary
// paths, leader lines): the value at the cursor as a number, a point (x, y from this tag and
// the next with code + 10) and so on, with the same strictness as Fields.
class TagCursor {
 public:
  explicit TagCursor(const Fields& f) : f_(f), at_(f.begin()) {}

  bool Done() const { return at_ >= f_.end(); }
  int Code() const { return Done() ? -1 : at_->code; }
  const dvp::dxf::Tag& Tag() const { return *at_; }
  void Next() {
    if (!Done()) ++at_;
  }
  // Moves to the next tag with `code`; false (at the end) when there is none.
  bool Seek(int code) {
    while (!Done() && at_->code != code) ++at_;
    return !Done();
  }
  double Number() { return Take([&] { return f_.Number(*at_); }, 0.0); }
  long long Integer() { return Take([&] { return f_.Integer(*at_); }, 0LL); }
  // x at the cursor (code c), then y (c + 10) and z (c + 20) when they follow.
  Vec3 Point() {
    Vec3 p;
    if (Done()) return p;
    const int c = at_->code;
    p.x = Number();
    if (Code() == c + 10) p.y = Number();
    if (Code() == c + 20) p.z = Number();
    return p;
  }
  const Fields& fields() const { return f_; }

 private:
  template <typename Read, typename T>
  T Take(Read read, T fallback) {
    if (Done()) return fallback;
    T v = read();
    ++at_;
    return v;
  }
  const Fields& f_;
  const dvp::dxf::Tag* at_;
};

}  // namespace dvq::drawing
