// SPDX-License-Identifier: GPL-3.0-or-later
// Exact signs of the orientation and sphere determinants, for the rare decisions whose
// floating-point value is too close to zero for its sign to be trusted.
//
// The coordinates of the points involved are scaled by one power of two to integers (exact for
// every double) and the determinants are evaluated in fixed-width integer arithmetic, wide enough
// when the coordinates span at most kMaxSpanBits bits of magnitude; beyond that the sign is
// reported unknown and the caller keeps its floating-point decision. Nothing is allocated.
#pragma once

namespace dv {

inline constexpr int kSignUnknown = 2;

// Sign (-1, 0, 1) of the orientation determinant (a - d) . ((b - d) x (c - d)), or kSignUnknown.
int exact_orient(const double* a, const double* b, const double* c, const double* d);

// Sign (-1, 0, 1) of the sphere determinant of (a, b, c, d, e): positive when e lies inside the
// sphere through a, b, c, d and exact_orient(a, b, c, d) > 0, or when it lies outside and the
// orientation is negative; 0 when the five points are cospherical (or coplanar). kSignUnknown
// when the coordinates are too far apart in magnitude.
int exact_insphere(const double* a, const double* b, const double* c, const double* d, const double* e);

}  // namespace dv
