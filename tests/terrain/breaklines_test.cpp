// SPDX-License-Identifier: GPL-3.0-or-later
// Breaklines: grouped from the descriptions, present as edges of the surface, the rest
// constrained Delaunay (checked exactly), crossings split with a stated elevation.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "dvt/breaklines.h"
#include "dvt/surface.h"
#include "terrain_support.h"

namespace dvt {
namespace {

using test::Points;

TEST(Breaklines, RowsWithACodeAreJoinedUntilAnotherDescription) {
  struct Case {
    const char* name;
    std::vector<std::string> descriptions, codes;
    std::vector<std::pair<std::string, std::vector<int>>> expected;
  };
  const Case cases[] = {
      {"one run", {"KERB", "KERB", "KERB"}, {"KERB"}, {{"KERB", {0, 1, 2}}}},
      {"ended by another description", {"KERB", "KERB", "tree", "KERB", "KERB"}, {"KERB"},
       {{"KERB", {0, 1}}, {"KERB", {3, 4}}}},
      {"ended by an empty description", {"DITCH", "", "DITCH", "DITCH"}, {"DITCH"}, {{"DITCH", {0}}, {"DITCH", {2, 3}}}},
      {"two codes, one after the other", {"KERB", "KERB", "TOE", "TOE", "TOE"}, {"KERB", "TOE"},
       {{"KERB", {0, 1}}, {"TOE", {2, 3, 4}}}},
      {"exact text only", {"kerb", "KERB ", "KERB"}, {"KERB"}, {{"KERB", {2}}}},
      {"no code", {"KERB", "KERB"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Breakline> lines = GroupBreaklines(c.descriptions, c.codes);
    ASSERT_EQ(lines.size(), c.expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].code, c.expected[i].first);
      EXPECT_EQ(lines[i].points, c.expected[i].second);
    }
  }
}

// Whether the surface has the edge from a to b, or a chain of collinear edges along it.
bool HasEdgeChain(const Surface& s, int a, int b) {
  std::map<int, std::set<int>> next;
  for (const Triangle& t : s.triangles())
    for (int i = 0; i < 3; ++i) next[t[i]].insert(t[(i + 1) % 3]), next[t[(i + 1) % 3]].insert(t[i]);
  const auto& v = s.vertices();
  auto on_segment = [&](int p) {
    const double cross = (v[b].x - v[a].x) * (v[p].y - v[a].y) - (v[b].y - v[a].y) * (v[p].x - v[a].x);
    const double len = std::hypot(v[b].x - v[a].x, v[b].y - v[a].y);
    return std::abs(cross) <= 1e-9 * len * len;
  };
  int at = a, previous = -1;
  for (int guard = 0; guard < 1000 && at != b; ++guard) {
    int step = -1;
    for (int n : next[at])
      if (n != previous && on_segment(n) &&
          std::hypot(v[n].x - v[b].x, v[n].y - v[b].y) < std::hypot(v[at].x - v[b].x, v[at].y - v[b].y))
        step = n;
    if (step < 0) return false;
    previous = at;
    at = step;
  }
  return at == b;
}

std::vector<std::array<int, 2>> ConstrainedEdges(const Surface& s, const std::vector<Breakline>& lines) {
  // Every edge of the surface along a breakline segment (split where points lie on it).
  std::vector<std::array<int, 2>> out;
  const auto& v = s.vertices();
  for (const Triangle& t : s.triangles())
    for (int i = 0; i < 3; ++i) {
      const int p = t[i], q = t[(i + 1) % 3];
      for (const Breakline& l : lines)
        for (std::size_t k = 0; k + 1 < l.points.size(); ++k) {
          const Vertex &a = v[l.points[k]], &b = v[l.points[k + 1]];
          auto on = [&](const Vertex& m) {
            const double cross = (b.x - a.x) * (m.y - a.y) - (b.y - a.y) * (m.x - a.x);
            const double dot = (m.x - a.x) * (b.x - a.x) + (m.y - a.y) * (b.y - a.y);
            const double len2 = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
            return std::abs(cross) <= 1e-9 * len2 && dot >= -1e-9 * len2 && dot <= len2 * (1 + 1e-9);
          };
          if (on(v[p]) && on(v[q])) out.push_back({p, q});
        }
    }
  return out;
}

TEST(Breaklines, EverySegmentIsAnEdgeAndTheRestIsDelaunay) {
  // A random terrain with three zig-zag lines across it (a kerb, a ditch, a toe of slope), long
  // enough to cut many Delaunay triangles.
  Points p = test::RandomTerrain(1500, 21);
  std::vector<Breakline> lines;
  const double y0[3] = {150, 480, 820};
  for (int l = 0; l < 3; ++l) {
    Breakline b{"LINE" + std::to_string(l), {}};
    for (int k = 0; k <= 12; ++k) {
      b.points.push_back(p.size());
      p.Add(40 + k * 75, y0[l] + (k % 2 ? 37 : -23), 90 + l + 0.1 * k);
    }
    lines.push_back(b);
  }
  SurfaceOptions o;
  o.breaklines = lines;
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  EXPECT_TRUE(s.report().crossings.empty());
  for (const Breakline& b : lines)
    for (std::size_t k = 0; k + 1 < b.points.size(); ++k)
      EXPECT_TRUE(HasEdgeChain(s, b.points[k], b.points[k + 1])) << b.code << " segment " << k;
  // Without the lines as constraints the surface is not Delaunay; with them it is, elsewhere.
  EXPECT_NE(test::Oracle("check", test::MeshText(s.vertices(), s.triangles())).substr(0, 3), "ok ");
  EXPECT_EQ(test::Oracle("check", test::MeshText(s.vertices(), s.triangles(), ConstrainedEdges(s, lines))).substr(0, 3),
            "ok ");
}

TEST(Breaklines, CrossingLinesAreSplitAtTheCrossingAtTheMeanOfTheirElevations) {
  // A square of corner points; a kerb from (0,0) to (10,10) rising 0 -> 10, a ditch from
  // (0,10) to (10,0) at 2 -> 4. They cross at (5,5), where the kerb is at 5 and the ditch at 3.
  Points p;
  p.Add(0, 0, 0);    // 0
  p.Add(10, 10, 10); // 1
  p.Add(0, 10, 2);   // 2
  p.Add(10, 0, 4);   // 3
  p.Add(-5, 5, 1);   // 4
  p.Add(15, 5, 1);   // 5
  SurfaceOptions o;
  o.breaklines = {{"KERB", {0, 1}}, {"DITCH", {2, 3}}};
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  ASSERT_EQ(s.report().crossings.size(), 1u);
  const BreaklineCrossing& x = s.report().crossings[0];
  EXPECT_EQ(x.vertex, 6);
  EXPECT_EQ(x.x, 5);
  EXPECT_EQ(x.y, 5);
  EXPECT_DOUBLE_EQ(x.z, 4);
  ASSERT_EQ(x.lines.size(), 2u);
  EXPECT_EQ(x.lines[0].breakline, 0);
  EXPECT_EQ(x.lines[0].from, 0);
  EXPECT_EQ(x.lines[0].to, 1);
  EXPECT_DOUBLE_EQ(x.lines[0].z, 5);
  EXPECT_EQ(x.lines[1].breakline, 1);
  EXPECT_DOUBLE_EQ(x.lines[1].z, 3);
  ASSERT_EQ(s.vertices().size(), 7u);
  EXPECT_DOUBLE_EQ(s.vertices()[6].z, 4);
  // All four halves are edges, and the surface passes through the crossing at its elevation.
  for (int end : {0, 1, 2, 3}) EXPECT_TRUE(HasEdgeChain(s, end, 6)) << end;
  EXPECT_DOUBLE_EQ(*s.ElevationAt(5, 5), 4);
}

TEST(Breaklines, ALineThroughASurveyPointIsSplitThereWithoutACrossing) {
  Points p;
  p.Add(0, 0, 0);
  p.Add(10, 0, 0);
  p.Add(5, 0, 9);  // on the line from 0 to 1
  p.Add(5, 5, 1);
  p.Add(5, -5, 1);
  SurfaceOptions o;
  o.breaklines = {{"KERB", {0, 1}}};
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  EXPECT_TRUE(s.report().crossings.empty());
  EXPECT_TRUE(HasEdgeChain(s, 0, 2));
  EXPECT_TRUE(HasEdgeChain(s, 2, 1));
  EXPECT_EQ(s.vertices().size(), 5u);
}

TEST(Breaklines, LinesWithoutTwoPositionsAreReportedAndRepeatsAreOnePoint) {
  Points p = test::RandomTerrain(30, 9);
  p.Add(500, 500, 1);  // 30
  p.Add(500, 500, 2);  // 31: at 30's position
  p.Add(600, 520, 3);  // 32
  SurfaceOptions o;
  o.breaklines = {{"ONE", {30}}, {"SAME PLACE", {30, 31}}, {"GOOD", {30, 31, 32}}, {"EMPTY", {}}};
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  EXPECT_EQ(s.report().short_breaklines, (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(HasEdgeChain(s, 30, 32));

  o.breaklines = {{"BAD", {0, 33}}};
  EXPECT_THROW(Surface::Build(p.arrays(), o), std::invalid_argument);
}

TEST(Breaklines, ManyCrossingsGiveAValidSurface) {
  // A lattice of breaklines crossing each other many times, and a self-crossing line.
  Points p = test::RandomTerrain(400, 31);
  std::vector<Breakline> lines;
  for (int l = 0; l < 4; ++l) {
    Breakline h{"H", {}}, v{"V", {}};
    h.points = {p.size(), p.size() + 1};
    p.Add(10, 100 + 200 * l, 100);
    p.Add(990, 130 + 200 * l, 101);
    v.points = {p.size(), p.size() + 1};
    p.Add(90 + 250 * l, 5, 95);
    p.Add(60 + 250 * l, 995, 96);
    lines.push_back(h);
    lines.push_back(v);
  }
  Breakline loop{"LOOP", {}};
  for (auto [x, y] : {std::pair{300.5, 300.5}, {700.5, 700.5}, {700.5, 300.5}, {300.5, 700.5}}) {
    loop.points.push_back(p.size());
    p.Add(x, y, 99);
  }
  lines.push_back(loop);
  SurfaceOptions o;
  o.breaklines = lines;
  const Surface s = Surface::Build(p.arrays(), o);
  ASSERT_EQ(s.problem(), SurfaceProblem::kNone);
  EXPECT_GE(s.report().crossings.size(), 16u + 1u);
  for (const BreaklineCrossing& x : s.report().crossings) {
    EXPECT_GE(x.lines.size(), 2u);
    EXPECT_EQ(s.vertices()[x.vertex].z, x.z);
  }
  EXPECT_EQ(test::Oracle("check", test::MeshText(s.vertices(), s.triangles(), ConstrainedEdges(s, lines))).substr(0, 3),
            "ok ");
}

}  // namespace
}  // namespace dvt
