// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers shared by the engine tests: small point sets in fixed arrays.
#pragma once
#include <array>
#include <random>
#include <vector>

#include "dtriw3.hpp"
#include "mesh.hpp"

namespace dv::test {

using Point = std::array<double, 3>;

// Fixed arrays for up to `capacity` points and a view of them holding `points`, vm = identity.
struct Cloud {
  explicit Cloud(const std::vector<Point>& points, idx htsize = 97, idx bfmax = 5000, idx fcmax = 50000)
      : storage(static_cast<idx>(points.size()) + 4, htsize, bfmax, fcmax) {
    for (std::size_t k = 0; k < points.size(); ++k)
      for (int c = 0; c < 3; ++c) storage.coords()[3 * (k + 1) + c] = points[k][c];
    m = storage.mesh(static_cast<idx>(points.size()));
    for (idx j = 1; j <= m.numpts; ++j) m.vm[j] = j;
  }
  Storage storage;
  Mesh m;
};

inline std::vector<Point> random_points(std::size_t n, unsigned seed, double scale = 1.0) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, scale);
  std::vector<Point> p(n);
  for (Point& q : p) q = {u(rng), u(rng), u(rng)};
  return p;
}

// The unit tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1) followed by `more`.
inline std::vector<Point> unit_tet(std::vector<Point> more = {}) {
  std::vector<Point> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  p.insert(p.end(), more.begin(), more.end());
  return p;
}

}  // namespace dv::test
