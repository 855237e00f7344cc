// SPDX-License-Identifier: GPL-3.0-or-later
#include "certify.hpp"

#include "predicates.hpp"

namespace dv {

namespace {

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
  if (locvert != kLocInFace && (locvert == kLocOutside || locvert >= kApex1)) {
    // Usually the floating-point values are clear of their rounding errors.
    double bary[4], det = 0, err[2];
    if (baryth_sized(q1, q2, q3, q4, p, {size(q1), size(q2), size(q3), size(q4), size(p)}, bary, &det, err) != kFlat &&
        std::fabs(det) > err[0] && err[0] > kTinyBound && err[1] > kTinyBound) {
      const bool clear = locvert == kLocOutside ? bary[3] < -err[1]
                                                : bary[0] > err[0] && bary[1] > err[0] && bary[2] > err[0] && bary[3] > err[1];
      if (clear) return true;
    }
  }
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
                  const double bary[4], double det, const double err[2]) {
  using std::fabs;
  // Usually every value is clear of its rounding error.
  if (fabs(det) > err[0] && err[0] > kTinyBound && err[1] > kTinyBound && bary[3] < -err[1] &&
      fabs(bary[0]) > err[0] && fabs(bary[1]) > err[0] && fabs(bary[2]) > err[0])
    return true;
  // The orientation of (a, b, c, d), by which the values were multiplied.
  const int o = sign(det);
  if (!(fabs(det) > err[0] && err[0] > kTinyBound) && orient_sign_known(a, b, c, d) != o) return false;
  if (o == 0) return false;
  for (int k = 0; k < 4; ++k) {
    const double v = bary[k], bound = err[k == 3 ? 1 : 0];
    const int wanted = k == 3 ? -1 : sign(v);  // e must be strictly beyond (a, b, c)
    if (v != 0.0 && fabs(v) > bound && bound > kTinyBound) {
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
