// SPDX-License-Identifier: GPL-3.0-or-later
// The bundled survey terrain (millimetre coordinates, nearly flat tetrahedra everywhere) checked
// in exact integer arithmetic: every interior face of dorvane's result must be locally Delaunay.
// Floating-point oracles are not reliable on such data, so this check does not use one.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "run_dorvane.hpp"

namespace dv {
namespace {

using I = __int128;
using P = std::array<I, 3>;

P sub(const P& p, const P& q) { return {p[0] - q[0], p[1] - q[1], p[2] - q[2]}; }
I det3(const P& a, const P& b, const P& c) {
  return a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}
I orient(const P& a, const P& b, const P& c, const P& d) { return det3(sub(a, d), sub(b, d), sub(c, d)); }
// Positive when e is inside the sphere through a, b, c, d for orient(a, b, c, d) > 0.
I insphere(const P& a, const P& b, const P& c, const P& d, const P& e) {
  const P q[4] = {sub(a, e), sub(b, e), sub(c, e), sub(d, e)};
  I lift[4];
  for (int k = 0; k < 4; ++k) lift[k] = q[k][0] * q[k][0] + q[k][1] * q[k][1] + q[k][2] * q[k][2];
  // Expansion along the lifted column.
  return -lift[0] * det3(q[1], q[2], q[3]) + lift[1] * det3(q[0], q[2], q[3]) - lift[2] * det3(q[0], q[1], q[3]) +
         lift[3] * det3(q[0], q[1], q[2]);
}

// "123.456" -> 123456 (the sample has exactly three decimals).
I millimetres(const std::string& s) {
  std::string digits;
  for (char ch : s)
    if (ch != '.') digits += ch;
  return std::stoll(digits);
}

TEST(ExactDelaunay, SurveyTerrainSample) {
  const char* src = std::getenv("DV_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const auto text = test::read_file(std::string(src) + "/samples/terrain.datadvn");
  ASSERT_TRUE(text.has_value());
  std::istringstream in(*text);
  std::string line;
  std::getline(in, line);
  const int n = std::stoi(line);
  std::vector<P> pts(n + 1);
  for (int k = 1; k <= n; ++k) {
    std::getline(in, line);
    std::istringstream fields(line);
    std::string v;
    for (int c = 0; c < 3; ++c) {
      std::getline(fields, v, ',');
      pts[k][c] = millimetres(v);
    }
  }
  for (int k = n; k >= 1; --k) pts[k] = sub(pts[k], pts[1]);  // small numbers: exact in 128 bits

  const test::Run r = test::run_dorvane(*text);
  ASSERT_TRUE(r.resdvn.has_value());
  ASSERT_EQ(r.resdvn->find("error"), std::string::npos);
  std::set<std::array<int, 3>> faces;
  std::map<std::pair<int, int>, std::set<int>> thirds;  // edge -> third vertices of its faces
  std::istringstream res(*r.resdvn);
  std::array<int, 3> f;
  while (res >> f[0] >> f[1] >> f[2]) {
    std::sort(f.begin(), f.end());
    faces.insert(f);
    thirds[{f[0], f[1]}].insert(f[2]);
    thirds[{f[0], f[2]}].insert(f[1]);
    thirds[{f[1], f[2]}].insert(f[0]);
  }
  int interior = 0, hull = 0, violations = 0, flat = 0;
  for (const auto& [a, b, c] : faces) {
    std::vector<int> apex;
    for (int d : thirds[{a, b}])
      if (thirds[{a, c}].count(d) && thirds[{b, c}].count(d)) apex.push_back(d);
    ASSERT_TRUE(apex.size() == 1 || apex.size() == 2) << a << " " << b << " " << c;
    if (apex.size() == 1) {
      ++hull;
      continue;
    }
    ++interior;
    const I o = orient(pts[a], pts[b], pts[c], pts[apex[0]]);
    if (o == 0 || orient(pts[a], pts[b], pts[c], pts[apex[1]]) == 0) {
      ++flat;
      continue;
    }
    const I s = insphere(pts[a], pts[b], pts[c], pts[apex[0]], pts[apex[1]]);
    if ((s > 0) == (o > 0) && s != 0) ++violations;
  }
  EXPECT_EQ(violations, 0);
  EXPECT_EQ(flat, 0);
  EXPECT_GT(interior, 10 * n);
  EXPECT_GT(hull, 0);
}

// Output of a command and whether it exited with status 0.
std::pair<bool, std::string> command(const std::string& cmd) {
  FILE* p = ::popen((cmd + " 2>&1").c_str(), "r");
  if (!p) return {false, "cannot run " + cmd};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  return {::pclose(p) == 0, out};
}

std::string lattice(int n, int seed) {
  const std::string src = std::getenv("DV_SOURCE_DIR");
  char path[] = "/tmp/dorvane-lattice-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);
  command("/usr/bin/python3 " + src + "/samples/engine/make_points.py lattice " + std::to_string(n) + " " +
          std::to_string(seed) + " " + path);
  const auto text = test::read_file(path);
  ::unlink(path);
  return text.value_or("");
}

// Scrambled integer lattices with stepped heights (x = 1000 + (i*37 mod 211), y = 2000 + (i*53 mod
// 197), z = 50 + 0.3*(i*7 mod 13), shuffled) are full of coplanar and cospherical points. They
// must triangulate, and the result must be a valid Delaunay tetrahedralisation of the doubles
// read, checked in exact rational arithmetic by exact_delaunay.py.
TEST(ExactDelaunay, ScrambledLatticesTriangulate) {
  const std::string src = std::getenv("DV_SOURCE_DIR");
  const bool sanitized = std::getenv("DV_SANITIZED") != nullptr;
  const int sets[][2] = {{400, 1}, {400, 2}, {400, 3}, {400, 4}, {400, 5}, {400, 10}, {410, 6},
                         {420, 7}, {420, 8}, {435, 9}, {450, 2}, {450, 9}};
  int k = 0;
  for (const auto& [n, seed] : sets) {
    if (sanitized && k++ % 3 != 0) continue;
    const std::string datadvn = lattice(n, seed);
    ASSERT_FALSE(datadvn.empty());
    const test::Run r = test::run_dorvane(datadvn);
    ASSERT_TRUE(r.resdvn.has_value());
    ASSERT_EQ(r.resdvn->find("error"), std::string::npos) << n << " points, seed " << seed << ": " << *r.resdvn;
    char dir[] = "/tmp/dorvane-check-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string d = dir;
    test::write_file(d + "/datadvn", datadvn);
    test::write_file(d + "/resdvn", *r.resdvn);
    const auto [ok, out] =
        command("/usr/bin/python3 " + src + "/tests/engine/exact_delaunay.py " + d + "/datadvn " + d + "/resdvn");
    std::remove((d + "/datadvn").c_str());
    std::remove((d + "/resdvn").c_str());
    ::rmdir(dir);
    EXPECT_TRUE(ok) << n << " points, seed " << seed << ": " << out;
  }
}

// On such a lattice, 302 still means that two points coincide: an exact repeat or one within the
// tolerance of an earlier point.
TEST(ExactDelaunay, CoincidingPointsOnALatticeAreStillReported) {
  const std::string datadvn = lattice(400, 4);  // the first run meets a thin tetrahedron here
  const std::size_t first = datadvn.find("\r\n") + 2;
  const std::string body = datadvn.substr(first);
  const std::size_t p100 = [&] {
    std::size_t pos = 0;
    for (int k = 0; k < 100; ++k) pos = body.find("\r\n", pos) + 2;
    return pos;
  }();
  const std::string point = body.substr(p100, body.find("\r\n", p100) + 2 - p100);
  for (const std::string& copy : {point, point.substr(0, point.size() - 2) + "0000000000001\r\n"}) {
    // The copy goes after point 300; the count grows by one.
    std::size_t at = 0;
    for (int k = 0; k < 300; ++k) at = body.find("\r\n", at) + 2;
    const std::string text = "401,1\r\n" + body.substr(0, at) + copy + body.substr(at);
    const test::Run r = test::run_dorvane(text);
    EXPECT_EQ(r.resdvn, " error=  302\r\n") << copy;
  }
}

}  // namespace
}  // namespace dv
