// SPDX-License-Identifier: GPL-3.0-or-later
// The geometric tests of the engine and their one tolerance.
//
// All decisions are plain 64-bit determinant evaluations compared with a band derived from one
// relative tolerance. The scale of a test is the largest absolute coordinate of the points it
// involves. The bounds are deliberately not homogeneous: a determinant (cubic in the coordinates)
// is compared with a bound linear in the coordinates, so results depend on the units of the input.
#pragma once
#include <cmath>

#include "codes.hpp"
#include "exact.hpp"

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

// Two points coincide when each pair of coordinates is equal within the tolerance, relative to the
// larger of the two, or both are within the tolerance of zero.
inline bool same_coordinate(double u, double v) {
  const double m = amax(std::fabs(u), std::fabs(v));
  return std::fabs(u - v) <= kSameBound * m || m <= kSameBound;
}
inline bool coincide(const double* p, const double* q) {
  return same_coordinate(p[0], q[0]) && same_coordinate(p[1], q[1]) && same_coordinate(p[2], q[2]);
}

// Bound on the rounding error of a triple product u . (v x w) evaluated in floating point from
// rounded coordinate differences whose components are at most mx, my, mz in magnitude: the
// orientation bound (7 + 56 eps) eps times the permanent, which is at most 6 mx my mz, with room
// for the rounding of this product itself.
inline double triple_error(double mx, double my, double mz) { return 48.0 * 0x1p-53 * (mx * my * mz); }

// The sizes |p| of the five points of a test (see size()).
struct Sizes {
  double a, b, c, d, e;
};

// Unnormalised barycentric coordinates of e in tetrahedron (a, b, c, d): bary[k] is the
// determinant of the tetrahedron with its k-th vertex replaced by e, with the sign of the
// tetrahedron's own determinant removed, so all four are >= 0 exactly when e is in the closed
// tetrahedron. Values within the band of their own sub-tetrahedron are set to exactly 0.0.
// Returns kFlat (bary untouched) for a degenerate tetrahedron, else 0. s holds the points' sizes.
// det, when given, receives the tetrahedron's own determinant; err, when given, bounds on the
// rounding errors of that determinant and bary[0..2] (err[0]) and of bary[3] (err[1]).
[[gnu::always_inline]] inline int baryth_sized(const double* a, const double* b, const double* c, const double* d, const double* e,
                        const Sizes& s, double bary[4], double* det_out = nullptr, double* err = nullptr) {
  const Vec da = sub(a, d), db = sub(b, d), dc = sub(c, d);
  const Vec dbc = cross(db, dc);
  const double det = dot(da, dbc);
  if (std::fabs(det) <= kFlatBound * amax(amax(s.a, s.b), amax(s.c, s.d))) return kFlat;
  if (det_out) *det_out = det;
  const Vec de = sub(e, d);
  const Vec dade = cross(da, de);
  const Vec ea = sub(a, e), eb = sub(b, e), ec = sub(c, e);
  bary[0] = dot(de, dbc);
  bary[1] = dot(dade, dc);
  bary[2] = -dot(dade, db);
  bary[3] = dot(ea, cross(eb, ec));
  if (err) {
    using std::fabs;
    auto m3 = [](double u, double v, double w) { return amax(amax(fabs(u), fabs(v)), fabs(w)); };
    err[0] = triple_error(amax(m3(da.x, db.x, dc.x), fabs(de.x)), amax(m3(da.y, db.y, dc.y), fabs(de.y)),
                          amax(m3(da.z, db.z, dc.z), fabs(de.z)));
    err[1] = triple_error(m3(ea.x, eb.x, ec.x), m3(ea.y, eb.y, ec.y), m3(ea.z, eb.z, ec.z));
  }
  if (det < 0) {
    for (int k = 0; k < 4; ++k) bary[k] = -bary[k];
  }
  const double sde = amax(s.d, s.e);
  if (std::fabs(bary[0]) <= kZeroBound * amax(amax(s.b, s.c), sde)) bary[0] = 0.0;
  if (std::fabs(bary[1]) <= kZeroBound * amax(amax(s.a, s.c), sde)) bary[1] = 0.0;
  if (std::fabs(bary[2]) <= kZeroBound * amax(amax(s.a, s.b), sde)) bary[2] = 0.0;
  if (std::fabs(bary[3]) <= kZeroBound * amax(amax(s.a, s.b), amax(s.c, s.e))) bary[3] = 0.0;
  return 0;
}

inline int baryth(const double* a, const double* b, const double* c, const double* d, const double* e,
                  double bary[4], double* det_out = nullptr) {
  return baryth_sized(a, b, c, d, e, {size(a), size(b), size(c), size(d), size(e)}, bary, det_out);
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
// (`scale` is the largest size of a, b, c and d.)
inline int ccsph_scaled(const double* a, const double* b, const double* c, const double* d, const double* e,
                        double scale, double centre[3], double& sqrad) {
  const Vec da = sub(a, d), db = sub(b, d), dc = sub(c, d);
  const double ra = dot(da, da) / 2, rb = dot(db, db) / 2, rc = dot(dc, dc) / 2;
  const Vec cbc = cross(db, dc), cca = cross(dc, da), cab = cross(da, db);
  const double det = dot(da, cbc);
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

inline int ccsph(const double* a, const double* b, const double* c, const double* d, const double* e,
                 double centre[3], double& sqrad) {
  return ccsph_scaled(a, b, c, d, e, amax(amax(size(a), size(b)), amax(size(c), size(d))), centre, sqrad);
}

// Exact tests, for the robust second run of the driver (used only after the tests above have led
// a run into an inconsistency). Each sign comes from floating point when its error bound allows,
// else from exact arithmetic; there is no tolerance band: only exact degeneracy counts.

// Rounding bounds, relative to the permanent of the evaluation (the same sums with every product
// taken in absolute value), of the orientation and sphere determinants evaluated below.
inline constexpr double kEps = 0x1p-53;
inline constexpr double kOrientError = (7.0 + 56.0 * kEps) * kEps;
inline constexpr double kSphereError = (16.0 + 224.0 * kEps) * kEps;
// Below this an error bound is not trusted (the products may have lost precision to underflow):
// the exact evaluation decides.
inline constexpr double kTinyBound = 0x1p-900;

// (a - d) . ((b - d) x (c - d)) in floating point, and a bound on its rounding error.
inline double orient_value(const double* a, const double* b, const double* c, const double* d, double& bound) {
  using std::fabs;
  const double adx = a[0] - d[0], ady = a[1] - d[1], adz = a[2] - d[2];
  const double bdx = b[0] - d[0], bdy = b[1] - d[1], bdz = b[2] - d[2];
  const double cdx = c[0] - d[0], cdy = c[1] - d[1], cdz = c[2] - d[2];
  const double bdycdz = bdy * cdz, bdzcdy = bdz * cdy, bdzcdx = bdz * cdx, bdxcdz = bdx * cdz;
  const double bdxcdy = bdx * cdy, bdycdx = bdy * cdx;
  const double det = adx * (bdycdz - bdzcdy) + ady * (bdzcdx - bdxcdz) + adz * (bdxcdy - bdycdx);
  const double perm = fabs(adx) * (fabs(bdycdz) + fabs(bdzcdy)) + fabs(ady) * (fabs(bdzcdx) + fabs(bdxcdz)) +
                      fabs(adz) * (fabs(bdxcdy) + fabs(bdycdx));
  bound = kOrientError * perm;
  return det;
}

// Sign of (a - d) . ((b - d) x (c - d)): 1, -1, or 0 for four coplanar points.
inline int orient_sign(const double* a, const double* b, const double* c, const double* d) {
  double bound;
  const double det = orient_value(a, b, c, d, bound);
  if (det > bound) return 1;
  if (det < -bound) return -1;
  const int s = exact_orient(a, b, c, d);
  if (s != kSignUnknown) return s;
  return det > 0 ? 1 : det < 0 ? -1 : 0;
}

// The same sign, or kSignUnknown when the floating-point value cannot be trusted (too close to
// zero, or so small that underflow may have eaten its precision) and the exact evaluation is out
// of range.
inline int orient_sign_known(const double* a, const double* b, const double* c, const double* d) {
  double bound;
  const double det = orient_value(a, b, c, d, bound);
  if (bound > kTinyBound) {
    if (det > bound) return 1;
    if (det < -bound) return -1;
  }
  return exact_orient(a, b, c, d);
}

// Sign of the sphere determinant: positive when e lies inside the sphere through a, b, c, d and
// orient_sign(a, b, c, d) > 0 (or outside it with a negative orientation), 0 when cospherical.
inline int insphere_sign(const double* a, const double* b, const double* c, const double* d, const double* e) {
  using std::fabs;
  const double aex = a[0] - e[0], aey = a[1] - e[1], aez = a[2] - e[2];
  const double bex = b[0] - e[0], bey = b[1] - e[1], bez = b[2] - e[2];
  const double cex = c[0] - e[0], cey = c[1] - e[1], cez = c[2] - e[2];
  const double dex = d[0] - e[0], dey = d[1] - e[1], dez = d[2] - e[2];
  const double aexbey = aex * bey, bexaey = bex * aey, bexcey = bex * cey, cexbey = cex * bey;
  const double cexdey = cex * dey, dexcey = dex * cey, dexaey = dex * aey, aexdey = aex * dey;
  const double aexcey = aex * cey, cexaey = cex * aey, bexdey = bex * dey, dexbey = dex * bey;
  const double ab = aexbey - bexaey, bc = bexcey - cexbey, cd = cexdey - dexcey, da = dexaey - aexdey;
  const double ac = aexcey - cexaey, bd = bexdey - dexbey;
  const double abc = aez * bc - bez * ac + cez * ab;
  const double bcd = bez * cd - cez * bd + dez * bc;
  const double cda = cez * da + dez * ac + aez * cd;
  const double dab = dez * ab + aez * bd + bez * da;
  const double alift = aex * aex + aey * aey + aez * aez, blift = bex * bex + bey * bey + bez * bez;
  const double clift = cex * cex + cey * cey + cez * cez, dlift = dex * dex + dey * dey + dez * dez;
  const double det = (dlift * abc - clift * dab) + (blift * cda - alift * bcd);
  const double az = fabs(aez), bz = fabs(bez), cz = fabs(cez), dz = fabs(dez);
  const double pab = fabs(aexbey) + fabs(bexaey), pbc = fabs(bexcey) + fabs(cexbey);
  const double pcd = fabs(cexdey) + fabs(dexcey), pda = fabs(dexaey) + fabs(aexdey);
  const double pac = fabs(aexcey) + fabs(cexaey), pbd = fabs(bexdey) + fabs(dexbey);
  const double perm = (pcd * bz + pbd * cz + pbc * dz) * alift + (pda * cz + pac * dz + pcd * az) * blift +
                      (pab * dz + pbd * az + pda * bz) * clift + (pbc * az + pac * bz + pab * cz) * dlift;
  const double bound = kSphereError * perm;
  if (det > bound) return 1;
  if (det < -bound) return -1;
  const int s = exact_insphere(a, b, c, d, e);
  if (s != kSignUnknown) return s;
  return det > 0 ? 1 : det < 0 ? -1 : 0;
}

// baryth with exact signs: each bary value is 1.0, -1.0 or 0.0 (its sign with the tetrahedron's
// orientation removed); kFlat only for four coplanar vertices.
[[gnu::noinline]] inline int baryth_exact(const double* a, const double* b, const double* c, const double* d, const double* e,
                        double bary[4]) {
  const int o = orient_sign(a, b, c, d);
  if (o == 0) return kFlat;
  bary[0] = o * orient_sign(e, b, c, d);
  bary[1] = o * orient_sign(a, e, c, d);
  bary[2] = o * orient_sign(a, b, e, d);
  bary[3] = o * orient_sign(a, b, c, e);
  return 0;
}

// opside with exact signs: kDInPlane / kEInPlane only for points exactly in the plane.
[[gnu::noinline]] inline int opside_exact(const double* a, const double* b, const double* c, const double* d, const double* e) {
  const int sd = orient_sign(a, b, c, d);
  if (sd == 0) return kDInPlane;
  const int se = orient_sign(a, b, c, e);
  if (se == 0) return kEInPlane;
  return sd != se ? kOpposite : kSameSide;
}

// Where e lies with respect to the circumsphere of (a, b, c, d), exactly: kSphereInside,
// kSphereOutside, kSphereOn (cospherical) or kSphereFlat.
[[gnu::noinline]] inline int insphere_exact(const double* a, const double* b, const double* c, const double* d, const double* e) {
  const int o = orient_sign(a, b, c, d);
  if (o == 0) return kSphereFlat;
  const int s = o * insphere_sign(a, b, c, d, e);
  return s > 0 ? kSphereInside : s < 0 ? kSphereOutside : kSphereOn;
}

}  // namespace dv
