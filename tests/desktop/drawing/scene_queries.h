// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small drawings read as the drawing window reads them, and what their scenes hold across the
// batches: segments, arcs and texts.
#include <cmath>
#include <string>
#include <vector>

#include "drawing/dxf_scene.h"
#include "dxf_fixture.h"

namespace dvq::drawing::scene_test {

constexpr double kPi = 3.14159265358979323846;

// A drawing of `entities`, with `blocks`, `layers` and the HEADER tags `header`, read.
inline Scene ReadEntities(const std::string& entities, const std::string& blocks = "", const std::string& layers = "",
                          const std::string& header = "9|$ACADVER|1|AC1018") {
  dvtest::Dxf d;
  d.header = header;
  d.entities = entities;
  d.blocks = blocks;
  d.layers = layers;
  return ReadScene(d.Text());
}

struct Segment {
  Vec2 a, b;
};

inline std::vector<Segment> Segments(const Scene& s) {
  std::vector<Segment> out;
  for (const auto& b : s.batches)
    for (size_t i = 0; i + 1 < b.segments.size(); i += 2) out.push_back({b.segments[i], b.segments[i + 1]});
  return out;
}

inline std::vector<Arc> Arcs(const Scene& s) {
  std::vector<Arc> out;
  for (const auto& b : s.batches) out.insert(out.end(), b.arcs.begin(), b.arcs.end());
  return out;
}

inline std::vector<Text> Texts(const Scene& s) {
  std::vector<Text> out;
  for (const auto& b : s.batches) out.insert(out.end(), b.texts.begin(), b.texts.end());
  return out;
}

// A segment from a to b (either way round), each end within `tol`.
inline bool HasSegment(const Scene& s, Vec2 a, Vec2 b, double tol = 1e-9) {
  auto near = [&](Vec2 p, Vec2 q) { return std::fabs(p.x - q.x) <= tol && std::fabs(p.y - q.y) <= tol; };
  for (const auto& seg : Segments(s))
    if ((near(seg.a, a) && near(seg.b, b)) || (near(seg.a, b) && near(seg.b, a))) return true;
  return false;
}

}  // namespace dvq::drawing::scene_test
