// SPDX-License-Identifier: GPL-3.0-or-later
// The adjacency links against the table: a run that follows the links (and keeps the table only
// as insertion stamps, rebuilt at the end) must leave every array exactly as a run that searches
// the table for every face.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

#include "engine_fixture.hpp"
#include "face_table.hpp"

namespace dv {
namespace {

using test::Point;

// Everything dtriw3 leaves behind that the design describes: counters, vertex map, face records
// (fields 1..7), boundary records and hash heads. Field 6 of a record that is no longer a face
// (free, or deleted while queued) is left out: the table run leaves there the chain successor it
// had when it was deleted, the linked run 0.
std::vector<idx> state(const Mesh& m, Err err) {
  std::vector<idx> s = {err, m.numfc, m.numbf, m.numfaces, m.numtets};
  s.insert(s.end(), m.vm + 1, m.vm + m.numpts + 1);
  for (idx f = 1; f <= m.numfc; ++f)
    for (int k = kV1; k <= kLink; ++k) s.push_back(k == kChain && !m.live(f) ? kNone : m.fc(k, f));
  for (idx j = 1; j <= m.numbf; ++j)
    for (int k = 1; k <= 3; ++k) s.push_back(m.bf(k, j));
  s.insert(s.end(), m.ht, m.ht + m.htsize);
  return s;
}

std::vector<Point> lattice(int n, unsigned seed) {
  std::vector<Point> p;
  std::set<Point> seen;
  for (int i = 0; i < n; ++i) {
    // The heights as the decimal text "50.3" etc. reads.
    char z[16];
    std::snprintf(z, sizeof z, "%.1f", 50 + 0.3 * (i * 7 % 13));
    const Point q = {1000.0 + i * 37 % 211, 2000.0 + i * 53 % 197, std::strtod(z, nullptr)};
    if (seen.insert(q).second) p.push_back(q);
  }
  std::shuffle(p.begin(), p.end(), std::mt19937(seed));
  return p;
}

std::vector<Point> grid(int nx, int ny, int nz, unsigned shuffle_seed) {
  std::vector<Point> p;
  for (int z = 0; z < nz; ++z)
    for (int y = 0; y < ny; ++y)
      for (int x = 0; x < nx; ++x) p.push_back({double(x), double(y), double(z)});
  if (shuffle_seed) std::shuffle(p.begin(), p.end(), std::mt19937(shuffle_seed));
  return p;
}

// Survey lines over a smooth surface at a false origin, in the order they were measured.
std::vector<Point> terrain(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> jitter(-4, 4);
  std::vector<Point> p;
  const int cols = static_cast<int>(std::ceil(std::sqrt(n * 1.3)));
  for (int row = 0; static_cast<int>(p.size()) < n; ++row)
    for (int c = 0; c < cols && static_cast<int>(p.size()) < n; ++c) {
      const int col = row % 2 ? cols - 1 - c : c;
      const double u = col * 10 + jitter(rng), v = row * 10 + jitter(rng);
      const double z = 200 + 55 * std::sin(u / 170) * std::cos(v / 230) + 8 * std::cos(u / 37 + v / 53);
      p.push_back({std::round((512000 + u) * 1000) / 1000, std::round((4123000 + v) * 1000) / 1000,
                   std::round(z * 1000) / 1000});
    }
  return p;
}

std::vector<Point> integer_sphere(int r2) {
  std::vector<Point> p;
  const int r = static_cast<int>(std::sqrt(r2));
  for (int x = -r; x <= r; ++x)
    for (int y = -r; y <= r; ++y)
      for (int z = -r; z <= r; ++z)
        if (x * x + y * y + z * z == r2) p.push_back({double(x), double(y), double(z)});
  std::shuffle(p.begin(), p.end(), std::mt19937(4));
  return p;
}

TEST(Adjacency, EveryArrayAsWithTableLookupsOnly) {
  // Each set says whether its run keeps following the links to the end: the scrambled lattices
  // meet decisions that the tolerance band gets wrong, and hand over to the table (before their
  // robust second run).
  const struct {
    const char* name;
    bool linked_to_the_end;
    std::function<std::vector<Point>()> points;
  } sets[] = {
      {"random 2000", true, [] { return test::random_points(2000, 21); }},
      {"random 800, millimetres", true, [] { return test::random_points(800, 26, 0.001); }},
      {"terrain 900", true, [] { return terrain(900, 27); }},
      {"random 3000, projected", true, [] {
         auto p = test::random_points(3000, 22, 2000.0);
         for (auto& q : p) q[0] += 500000, q[1] += 4000000;
         return p;
       }},
      {"terrain 2500", true, [] { return terrain(2500, 23); }},
      {"grid 7x7x5 in order", true, [] { return grid(7, 7, 5, 0); }},
      {"grid 8x8x6 shuffled", true, [] { return grid(8, 8, 6, 24); }},
      {"cospherical integers", true, [] { return integer_sphere(101); }},
      {"two planes", true, [] {
         auto p = test::random_points(400, 25);
         for (std::size_t k = 0; k < p.size(); ++k) p[k][2] = double(k % 2);
         return p;
       }},
      {"scrambled lattice 400/1", false, [] { return lattice(400, 1); }},
      {"scrambled lattice 450/9", false, [] { return lattice(450, 9); }},
  };
  for (const auto& set : sets) {
    const auto points = set.points();
    test::Cloud linked(points, 4099, 50000, 200000), watched(points, 4099, 50000, 200000),
        table(points, 4099, 50000, 200000);
    table.m.adjacency = false;
    const Err err = dtriw3(linked.m);
    const auto expected = state(table.m, dtriw3(table.m));
    EXPECT_EQ(state(linked.m, err), expected) << set.name;

    // The same run watched after every insertion (the table rebuilt for each look; smaller sets
    // only, as that costs a pass over all records per point).
    if (points.size() > 1000) continue;
    bool certified = false;
    auto watch = [](const Mesh& m, idx, void* c) { *static_cast<bool*>(c) = m.certified && !m.exact; };
    EXPECT_EQ(state(watched.m, dtriw3(watched.m, watch, &certified)), expected) << set.name;
    EXPECT_EQ(certified, set.linked_to_the_end) << set.name;

  }
}

}  // namespace
}  // namespace dv
