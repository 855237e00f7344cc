#include "certify.hpp"

#include "predicates.hpp"

namespace dv {

namespace {

// Bound on the rounding error of any triple product u . (v x w) evaluated in floating point from
// rounded coordinate differences, when every difference vector has |x| <= mx, |y| <= my, |z| <= mz:
// the orientation bound times the permanent, which is at most 6 mx my mz (with room for the
// rounding of this product itself).
inline double triple_error(double mx, double my, double mz) { return 48.0 * kEps * (mx * my * mz); }

inline int sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

bool first_tet_certain(const Mesh& m, const double* midpt) {
  const double *a = m.point(1), *b = m.point(2), *c = m.point(3), *d = m.point(4);
  const int o = orient_sign_known(a, b, c, d);
  if (o == 0 || o == kSignUnknown) return false;
  return orient_sign_known(midpt, b, c, d) == o && orient_sign_known(a, midpt, c, d) == o &&
         orient_sign_known(a, b, midpt, d) == o && orient_sign_known(a, b, c, midpt) == o;
}

bool location_certain(const Mesh& m, const double* p, idx locface, idx locvert) {
  const idx inside = locvert == kApex1 || locvert == kApex2 ? locvert : kApex1;
  const double *q1 = m.point(m.fc(kV1, locface)), *q2 = m.point(m.fc(kV2, locface)),
               *q3 = m.point(m.fc(kV3, locface)), *q4 = m.point(m.fc(inside, locface));
  const int o = orient_sign_known(q1, q2, q3, q4);
  if (o == 0 || o == kSignUnknown) return false;
  // Exact signs of the barycentric values, the tetrahedron's orientation removed.
  auto bary = [&](int k) {
    const int s = k == 0   ? orient_sign_known(p, q2, q3, q4)
                  : k == 1 ? orient_sign_known(q1, p, q3, q4)
                  : k == 2 ? orient_sign_known(q1, q2, p, q4)
                           : orient_sign_known(q1, q2, q3, p);
    return s == kSignUnknown ? kSignUnknown : s * o;
  };
  if (locvert == kLocOutside) return bary(3) == -1;
  // Which of the four values must be exactly zero; the others must be positive.
  bool zero[4] = {false, false, false, locvert != kApex1 && locvert != kApex2};
  if (locvert == 1) zero[2] = true;
  if (locvert == 2) zero[0] = true;
  if (locvert == 3) zero[1] = true;
  for (int k = 0; k < 4; ++k)
    if (bary(k) != (zero[k] ? 0 : 1)) return false;
  return true;
}

bool side_certain(const double* a, const double* b, const double* c, const double* d, const double* e, int side) {
  // opside's values are n . (d - a) and n . (e - a) with n = (b - a) x (c - a).
  const int sd = orient_sign_known(b, c, d, a);
  if (sd == kSignUnknown) return false;
  if (sd == 0) return side == kDInPlane;
  const int se = orient_sign_known(b, c, e, a);
  if (se == kSignUnknown) return false;
  if (se == 0) return side == kEInPlane;
  return side == (sd != se ? kOpposite : kSameSide);
}

bool flip_certain(const double* a, const double* b, const double* c, const double* d, const double* e,
                  const double bary[4], double det) {
  using std::fabs;
  // The determinant and bary[0..2] are triple products of the differences from d, bary[3] of the
  // differences from e.
  double mx = 0, my = 0, mz = 0, nx = 0, ny = 0, nz = 0;
  for (const double* q : {a, b, c, e}) {
    mx = amax(mx, fabs(q[0] - d[0])), my = amax(my, fabs(q[1] - d[1])), mz = amax(mz, fabs(q[2] - d[2]));
  }
  for (const double* q : {a, b, c}) {
    nx = amax(nx, fabs(q[0] - e[0])), ny = amax(ny, fabs(q[1] - e[1])), nz = amax(nz, fabs(q[2] - e[2]));
  }
  const double err = triple_error(mx, my, mz), err3 = triple_error(nx, ny, nz);
  // The orientation of (a, b, c, d), by which the values were multiplied.
  int o = sign(det);
  if (!(fabs(det) > err && err > kTinyBound)) {
    if (orient_sign_known(a, b, c, d) != o) return false;
  }
  if (o == 0) return false;
  for (int k = 0; k < 4; ++k) {
    const double v = bary[k];
    const int wanted = k == 3 ? -1 : sign(v);  // e must be strictly beyond (a, b, c)
    if (v != 0.0 && fabs(v) > (k == 3 ? err3 : err) && (k == 3 ? err3 : err) > kTinyBound) {
      if (sign(v) != wanted) return false;
      continue;
    }
    const int s = k == 0   ? orient_sign_known(e, b, c, d)
                  : k == 1 ? orient_sign_known(a, e, c, d)
                  : k == 2 ? orient_sign_known(a, b, e, d)
                           : orient_sign_known(a, b, c, e);
    if (s == kSignUnknown || s * o != wanted) return false;
  }
  return true;
}

}  // namespace dv
