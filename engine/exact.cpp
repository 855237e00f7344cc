// SPDX-License-Identifier: GPL-3.0-or-later
#include "exact.hpp"

#include <cmath>
#include <cstdint>

namespace dv {

namespace {

// Coordinates may span this many bits of magnitude (beyond their 53-bit mantissas): scaled to
// integers they then stay below 2^100, and the sphere determinant below 2^512.
constexpr int kMaxSpanBits = 47;

// A signed integer of 640 bits in two's complement; sums and products wrap modulo 2^640, which
// is exact while the true values stay within the width (guaranteed by kMaxSpanBits).
struct Wide {
  static constexpr int kLimbs = 10;
  std::uint64_t limb[kLimbs];

  static Wide from(std::int64_t mantissa, int shift) {
    Wide w{};
    const bool negative = mantissa < 0;
    const unsigned __int128 mag = static_cast<unsigned __int128>(negative ? -mantissa : mantissa) << shift;
    w.limb[0] = static_cast<std::uint64_t>(mag);
    w.limb[1] = static_cast<std::uint64_t>(mag >> 64);
    return negative ? -w : w;
  }
  Wide operator-() const {
    Wide r{};
    return r - *this;
  }
  friend Wide operator+(const Wide& x, const Wide& y) {
    Wide r;
    unsigned carry = 0;
    for (int k = 0; k < kLimbs; ++k) {
      const unsigned __int128 s = static_cast<unsigned __int128>(x.limb[k]) + y.limb[k] + carry;
      r.limb[k] = static_cast<std::uint64_t>(s);
      carry = static_cast<unsigned>(s >> 64);
    }
    return r;
  }
  friend Wide operator-(const Wide& x, const Wide& y) {
    Wide r;
    unsigned borrow = 0;
    for (int k = 0; k < kLimbs; ++k) {
      const std::uint64_t d = x.limb[k] - y.limb[k] - borrow;
      borrow = (x.limb[k] < y.limb[k]) || (x.limb[k] - y.limb[k] < borrow);
      r.limb[k] = d;
    }
    return r;
  }
  friend Wide operator*(const Wide& x, const Wide& y) {
    Wide r{};
    for (int i = 0; i < kLimbs; ++i) {
      if (x.limb[i] == 0) continue;
      std::uint64_t carry = 0;
      for (int j = 0; i + j < kLimbs; ++j) {
        const unsigned __int128 p =
            static_cast<unsigned __int128>(x.limb[i]) * y.limb[j] + r.limb[i + j] + carry;
        r.limb[i + j] = static_cast<std::uint64_t>(p);
        carry = static_cast<std::uint64_t>(p >> 64);
      }
    }
    return r;
  }
  int sign() const {
    if (limb[kLimbs - 1] >> 63) return -1;
    for (std::uint64_t l : limb)
      if (l) return 1;
    return 0;
  }
};

using WideP = Wide[3];

// The points' coordinates as integers under one common power of two; false when they span too
// many bits of magnitude (or are not finite).
template <int N>
bool to_integers(const double* const (&p)[N], Wide (&out)[N][3]) {
  std::int64_t mant[N][3];
  int expo[N][3];
  int lowest = 0;
  bool any = false;
  for (int k = 0; k < N; ++k) {
    for (int c = 0; c < 3; ++c) {
      const double v = p[k][c];
      if (!std::isfinite(v)) return false;
      int e = 0;
      const double f = std::frexp(v, &e);  // v = f * 2^e, 0.5 <= |f| < 1
      mant[k][c] = static_cast<std::int64_t>(std::ldexp(f, 53));
      expo[k][c] = e;
      if (v != 0 && (!any || e < lowest)) lowest = e, any = true;
    }
  }
  for (int k = 0; k < N; ++k) {
    for (int c = 0; c < 3; ++c) {
      if (mant[k][c] == 0) {
        out[k][c] = Wide{};
        continue;
      }
      const int shift = expo[k][c] - lowest;
      if (shift > kMaxSpanBits) return false;
      out[k][c] = Wide::from(mant[k][c], shift);
    }
  }
  return true;
}

void diff(const Wide (&p)[3], const Wide (&q)[3], Wide (&out)[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p[c] - q[c];
}

Wide det3(const Wide (&u)[3], const Wide (&v)[3], const Wide (&w)[3]) {
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

}  // namespace

int exact_orient(const double* a, const double* b, const double* c, const double* d) {
  const double* const p[4] = {a, b, c, d};
  Wide w[4][3];
  if (!to_integers(p, w)) return kSignUnknown;
  Wide da[3], db[3], dc[3];
  diff(w[0], w[3], da);
  diff(w[1], w[3], db);
  diff(w[2], w[3], dc);
  return det3(da, db, dc).sign();
}

int exact_insphere(const double* a, const double* b, const double* c, const double* d, const double* e) {
  const double* const p[5] = {a, b, c, d, e};
  Wide w[5][3];
  if (!to_integers(p, w)) return kSignUnknown;
  Wide q[4][3], lift[4];
  for (int k = 0; k < 4; ++k) {
    diff(w[k], w[4], q[k]);
    lift[k] = q[k][0] * q[k][0] + q[k][1] * q[k][1] + q[k][2] * q[k][2];
  }
  // Expansion of the 4 x 4 determinant (q_x, q_y, q_z, |q|^2) along its last column.
  const Wide s = lift[1] * det3(q[0], q[2], q[3]) + lift[3] * det3(q[0], q[1], q[2]) -
                 lift[0] * det3(q[1], q[2], q[3]) - lift[2] * det3(q[0], q[1], q[3]);
  return s.sign();
}

}  // namespace dv
