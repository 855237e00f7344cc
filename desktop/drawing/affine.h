// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// 3-D affine maps for placing entities: the object coordinate system of planar entities and
// the placement of block references. The window draws the plan (x, y) of the result.
#include <cmath>

namespace dvq::drawing {

struct Vec3 {
  double x = 0, y = 0, z = 0;
  bool operator==(const Vec3&) const = default;
};

inline Vec3 Add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 Sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 Mul(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }

inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

inline Vec3 Normalized(Vec3 v) {
  double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return n > 0 ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}

struct Affine {
  double m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

  Vec3 Apply(Vec3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
  }
  Vec3 Linear(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
  }
  // This map after `b`: (a * b)(p) = a(b(p)).
  Affine operator*(const Affine& b) const {
    Affine r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) {
        double s = j == 3 ? m[i][3] : 0;
        for (int k = 0; k < 3; ++k) s += m[i][k] * b.m[k][j];
        r.m[i][j] = s;
      }
    return r;
  }

  static Affine Translation(Vec3 t) {
    Affine a;
    a.m[0][3] = t.x;
    a.m[1][3] = t.y;
    a.m[2][3] = t.z;
    return a;
  }
  static Affine Scale(Vec3 s) {
    Affine a;
    a.m[0][0] = s.x;
    a.m[1][1] = s.y;
    a.m[2][2] = s.z;
    return a;
  }
  static Affine RotationZ(double radians) {
    Affine a;
    a.m[0][0] = a.m[1][1] = std::cos(radians);
    a.m[1][0] = std::sin(radians);
    a.m[0][1] = -a.m[1][0];
    return a;
  }
  // Object coordinates of a planar entity with extrusion direction `normal` to world
  // coordinates (the arbitrary axis rule: the x axis is world y or world z crossed with the
  // normal, depending on how close the normal lies to world z).
  static Affine Ocs(Vec3 normal) {
    Vec3 n = Normalized(normal);
    if (n.x == 0 && n.y == 0 && n.z > 0) return Affine{};
    constexpr double kNearZ = 1.0 / 64;
    Vec3 ax = Normalized(std::fabs(n.x) < kNearZ && std::fabs(n.y) < kNearZ ? Cross({0, 1, 0}, n)
                                                                             : Cross({0, 0, 1}, n));
    return Axes(ax, Normalized(Cross(n, ax)), n);
  }
  // The map taking the unit axes to `x`, `y`, `z` and the origin to `origin`.
  static Affine Axes(Vec3 x, Vec3 y, Vec3 z, Vec3 origin = {}) {
    Affine a;
    const Vec3 cols[4] = {x, y, z, origin};
    for (int c = 0; c < 4; ++c) {
      a.m[0][c] = cols[c].x;
      a.m[1][c] = cols[c].y;
      a.m[2][c] = cols[c].z;
    }
    return a;
  }
};

}  // namespace dvq::drawing
