// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane against an independent oracle: for clouds in general position the faces written must be
// exactly the Delaunay faces that qhull computes (every triangle of its tetrahedra, or the hull
// triangles: those in exactly one tetrahedron). Also the memory taken for the largest input.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "run_dorvane.hpp"

namespace dv {
namespace {

using Face = std::array<int, 3>;

bool sanitized() { return std::getenv("DV_SANITIZED") != nullptr; }

struct Cloud {
  std::string datadvn_all, datadvn_hull, qhull_input;
};

// n points uniform in a cube of side `side` at `origin`, written with 17 significant digits (so
// both programs see the same binary values).
Cloud make_cloud(int n, unsigned seed, double side, double origin) {
  std::mt19937_64 rng(seed);
  std::uniform_real_distribution<double> u(0.0, side);
  std::ostringstream pts, q;
  q << "3\n" << n << "\n";
  char buf[128];
  for (int k = 0; k < n; ++k) {
    const double x = origin + u(rng), y = origin + u(rng), z = u(rng);
    std::snprintf(buf, sizeof buf, "%.17g,%.17g,%.17g\r\n", x, y, z);
    pts << buf;
    std::snprintf(buf, sizeof buf, "%.17g %.17g %.17g\n", x, y, z);
    q << buf;
  }
  return {std::to_string(n) + ",1\r\n" + pts.str(), std::to_string(n) + ",0\r\n" + pts.str(), q.str()};
}

// qdelaunay's tetrahedra as faces: all of them, and those in exactly one tetrahedron.
bool qhull_faces(const std::string& input, std::set<Face>& all, std::set<Face>& hull) {
  char path[] = "/tmp/dorvane-oracle-XXXXXX";
  const int fd = ::mkstemp(path);
  if (fd < 0) return false;
  ::close(fd);
  test::write_file(path, input);
  FILE* p = ::popen(("qdelaunay Qt i < " + std::string(path) + " 2>/dev/null").c_str(), "r");
  if (!p) return false;
  std::map<Face, int> count;
  int ntets = 0;
  bool ok = std::fscanf(p, "%d", &ntets) == 1;
  for (int t = 0; ok && t < ntets; ++t) {
    int v[4];
    ok = std::fscanf(p, "%d %d %d %d", &v[0], &v[1], &v[2], &v[3]) == 4;
    const int tri[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    for (const auto& s : tri) {
      Face f = {v[s[0]] + 1, v[s[1]] + 1, v[s[2]] + 1};
      std::sort(f.begin(), f.end());
      ++count[f];
    }
  }
  ok = ::pclose(p) == 0 && ok && ntets > 0;
  ::unlink(path);
  for (const auto& [f, k] : count) {
    all.insert(f);
    if (k == 1) hull.insert(f);
  }
  return ok;
}

// The faces of a result file; every line must have the exact layout, no face twice.
std::set<Face> result_faces(const std::string& text, std::string& problem) {
  std::set<Face> faces;
  std::size_t lines = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += 21, ++lines) {
    const std::string line = text.substr(pos, 21);
    Face f{};
    if (line.size() != 21 || line[0] != ' ' || line.substr(19) != "\r\n" ||
        std::sscanf(line.c_str(), "%6d%6d%6d", &f[0], &f[1], &f[2]) != 3) {
      problem = "bad line: " + line;
      return faces;
    }
    std::sort(f.begin(), f.end());
    faces.insert(f);
  }
  if (faces.size() != lines) problem = "a face is written twice";
  return faces;
}

TEST(Oracle, DelaunayFacesEqualQhullsForRandomClouds) {
  if (std::system("command -v qdelaunay > /dev/null 2>&1") != 0) GTEST_SKIP() << "qdelaunay (qhull-bin) missing";
  struct Case {
    int n;
    double side, origin;
  } cases[] = {{5, 1, 0}, {12, 1, 0}, {100, 1, 0}, {600, 100, 0}, {1000, 1, 0}, {3000, 2000, 500000}};
  unsigned seed = 11;
  for (const Case& c : cases) {
    if (sanitized() && c.n > 600) continue;
    const Cloud cloud = make_cloud(c.n, seed++, c.side, c.origin);
    std::set<Face> all, hull;
    ASSERT_TRUE(qhull_faces(cloud.qhull_input, all, hull)) << c.n;
    for (const bool all_faces : {true, false}) {
      const test::Run r = test::run_dorvane(all_faces ? cloud.datadvn_all : cloud.datadvn_hull);
      ASSERT_TRUE(r.resdvn.has_value());
      ASSERT_EQ(r.finished, "\r\n");
      std::string problem;
      const std::set<Face> got = result_faces(*r.resdvn, problem);
      EXPECT_EQ(problem, "") << c.n << " points";
      EXPECT_EQ(got.size(), (all_faces ? all : hull).size()) << c.n << " points";
      EXPECT_TRUE(got == (all_faces ? all : hull)) << c.n << " points, all faces: " << all_faces;
    }
  }
}

TEST(Oracle, PeakMemoryForTheLargestInputStaysUnder100MB) {
  if (sanitized()) GTEST_SKIP() << "the sanitizers' shadow memory says nothing about the program";
  const Cloud cloud = make_cloud(35000, 5, 1, 0);
  const test::Run r = test::run_dorvane(cloud.datadvn_hull);
  ASSERT_TRUE(r.resdvn.has_value());
  EXPECT_EQ(r.resdvn->find("error"), std::string::npos);
  EXPECT_GT(r.resdvn->size(), 0u);
  EXPECT_LT(r.max_rss_kb, 100 * 1024);
}

}  // namespace
}  // namespace dv
