// The geometric tests of the engine and their one tolerance.
//
// All decisions are plain 64-bit determinant evaluations compared with a band derived from one
// relative tolerance. The scale of a test is the largest absolute coordinate of the points it
// involves. The bounds are deliberately not homogeneous: a determinant (cubic in the coordinates)
// is compared with a bound linear in the coordinates, so results depend on the units of the input.
#pragma once
#include <cmath>

#include "codes.hpp"

namespace dv {

// The one tolerance: ten times 2^-52, the spacing of 64-bit floats at 1.0.
inline constexpr double kTol = 2.220446049250313e-15;

// Every bound, per unit of scale, derived from kTol in this one place.
inline constexpr double kFlatBound = 0.01 * kTol;  // |det| of a tetrahedron: degenerate (baryth, ccsph)
inline constexpr double kZeroBound = kTol;         // barycentric value set to exactly 0 (baryth)
inline constexpr double kPlaneBound = kTol;        // point in a plane (opside, frstet)
inline constexpr double kLineBound = kTol;         // point on a line (frstet)
inline constexpr double kSameBound = kTol;         // two coordinates equal, relative and absolute (frstet)
inline constexpr double kSphereOut = 1.0 + kTol;   // squared distance beyond this times r^2: outside
inline constexpr double kSphereIn = 1.0 - kTol;    // below this times r^2: strictly inside

// Results of the tests.
inline constexpr int kFlat = 1;          // baryth: degenerate tetrahedron
inline constexpr int kOpposite = 1;      // opside: d and e on opposite sides
inline constexpr int kSameSide = -1;     // opside: same side
inline constexpr int kEInPlane = 0;      // opside: e lies in the plane
inline constexpr int kDInPlane = 2;      // opside: d lies in the plane, undecided
inline constexpr int kSphereOutside = -1;
inline constexpr int kSphereOn = 0;
inline constexpr int kSphereInside = 1;
inline constexpr int kSphereFlat = 2;

struct Vec {
  double x, y, z;
};
inline Vec sub(const double* p, const double* q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
inline Vec cross(const Vec& u, const Vec& v) {
  return {u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
}
inline double dot(const Vec& u, const Vec& v) { return u.x * v.x + u.y * v.y + u.z * v.z; }
inline double amax(double a, double b) { return a > b ? a : b; }
// |p| = max(|x|, |y|, |z|)
inline double size(const double* p) { return amax(amax(std::fabs(p[0]), std::fabs(p[1])), std::fabs(p[2])); }

// Unnormalised barycentric coordinates of e in tetrahedron (a, b, c, d): bary[k] is the
// determinant of the tetrahedron with its k-th vertex replaced by e, with the sign of the
// tetrahedron's own determinant removed, so all four are >= 0 exactly when e is in the closed
// tetrahedron. Values within the band of their own sub-tetrahedron are set to exactly 0.0.
// Returns kFlat (bary untouched) for a degenerate tetrahedron, else 0.
inline int baryth(const double* a, const double* b, const double* c, const double* d, const double* e,
                  double bary[4]) {
  const double sa = size(a), sb = size(b), sc = size(c), sd = size(d), se = size(e);
  const Vec da = sub(a, d), db = sub(b, d), dc = sub(c, d);
  const Vec dbc = cross(db, dc);
  const double det = dot(da, dbc);
  if (std::fabs(det) <= kFlatBound * amax(amax(sa, sb), amax(sc, sd))) return kFlat;
  const Vec de = sub(e, d);
  const Vec dade = cross(da, de);
  bary[0] = dot(de, dbc);
  bary[1] = dot(dade, dc);
  bary[2] = -dot(dade, db);
  bary[3] = dot(sub(a, e), cross(sub(b, e), sub(c, e)));
  if (det < 0) {
    for (int k = 0; k < 4; ++k) bary[k] = -bary[k];
  }
  const double sde = amax(sd, se);
  if (std::fabs(bary[0]) <= kZeroBound * amax(amax(sb, sc), sde)) bary[0] = 0.0;
  if (std::fabs(bary[1]) <= kZeroBound * amax(amax(sa, sc), sde)) bary[1] = 0.0;
  if (std::fabs(bary[2]) <= kZeroBound * amax(amax(sa, sb), sde)) bary[2] = 0.0;
  if (std::fabs(bary[3]) <= kZeroBound * amax(amax(sa, sb), amax(sc, se))) bary[3] = 0.0;
  return 0;
}

// Sides of the plane through a, b, c: kOpposite / kSameSide for d and e, kEInPlane when e lies in
// the plane, kDInPlane when d does (tested first).
inline int opside(const double* a, const double* b, const double* c, const double* d, const double* e) {
  const Vec n = cross(sub(b, a), sub(c, a));
  const double sabc = amax(amax(size(a), size(b)), size(c));
  const double sd = dot(n, sub(d, a));
  if (std::fabs(sd) <= kPlaneBound * amax(sabc, size(d))) return kDInPlane;
  const double se = dot(n, sub(e, a));
  if (std::fabs(se) <= kPlaneBound * amax(sabc, size(e))) return kEInPlane;
  return sd * se < 0 ? kOpposite : kSameSide;
}

// Circumsphere (centre, squared radius) of tetrahedron (a, b, c, d) and where e lies with respect
// to it: kSphereOutside, kSphereInside, kSphereOn (within the band), or kSphereFlat (sqrad = -1,
// centre untouched) for a degenerate tetrahedron.
inline int ccsph(const double* a, const double* b, const double* c, const double* d, const double* e,
                 double centre[3], double& sqrad) {
  const Vec da = sub(a, d), db = sub(b, d), dc = sub(c, d);
  const double ra = dot(da, da) / 2, rb = dot(db, db) / 2, rc = dot(dc, dc) / 2;
  const Vec cbc = cross(db, dc), cca = cross(dc, da), cab = cross(da, db);
  const double det = dot(da, cbc);
  const double scale = amax(amax(size(a), size(b)), amax(size(c), size(d)));
  if (std::fabs(det) <= kFlatBound * scale) {
    sqrad = -1.0;
    return kSphereFlat;
  }
  // Cramer's rule: each component is the determinant with its column replaced by (ra, rb, rc).
  const Vec q = {(ra * cbc.x + rb * cca.x + rc * cab.x) / det, (ra * cbc.y + rb * cca.y + rc * cab.y) / det,
                 (ra * cbc.z + rb * cca.z + rc * cab.z) / det};
  sqrad = dot(q, q);
  centre[0] = d[0] + q.x;
  centre[1] = d[1] + q.y;
  centre[2] = d[2] + q.z;
  const Vec ec = sub(e, centre);
  const double s = dot(ec, ec);
  if (s > kSphereOut * sqrad) return kSphereOutside;
  if (s < kSphereIn * sqrad) return kSphereInside;
  return kSphereOn;
}

}  // namespace dv
