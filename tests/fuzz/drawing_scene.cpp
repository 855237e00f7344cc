// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing window's reader: any input is read into a scene or refused with a PlatformError,
// within the limit on what a drawing may expand to. A scene that is read holds only finite
// coordinates, and every filled area's rings lie within its batch's points.
#include <cmath>
#include <string>

#include "drawing/dxf_scene.h"
#include "dvp/error.h"
#include "fuzz_support.h"

namespace {

using dvq::drawing::Vec2;

void CheckFinite(Vec2 p, const char* what) {
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) dvfuzz::Fail(std::string("a coordinate that is not finite in ") + what);
}

void Check(const dvq::drawing::Scene& s, std::size_t limit) {
  std::size_t primitives = 0;
  for (const auto& b : s.batches) {
    if (b.layer < 0 || static_cast<std::size_t>(b.layer) >= s.layers.size()) dvfuzz::Fail("a batch on no layer");
    for (Vec2 p : b.segments) CheckFinite(p, "a segment");
    for (Vec2 p : b.fill_points) CheckFinite(p, "a filled area");
    for (const auto& r : b.rays) CheckFinite(r.origin, "a ray"), CheckFinite(r.direction, "a ray");
    for (const auto& t : b.texts) CheckFinite(t.at, "a text");
    for (const auto& a : b.arcs) CheckFinite(a.centre, "an arc");
    std::uint32_t previous = 0;
    for (auto end : b.ring_ends) {
      if (end < previous || end > b.fill_points.size()) dvfuzz::Fail("a ring outside its batch's points");
      previous = end;
    }
    for (const auto& f : b.fills)
      if (f.first_ring + f.ring_count > b.ring_ends.size()) dvfuzz::Fail("a filled area with rings it does not have");
    primitives += b.segments.size() / 2 + b.arcs.size() + b.points.size() + b.texts.size() + b.fills.size();
  }
  if (primitives > limit) dvfuzz::Fail("more primitives than the limit allows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dvq::drawing::ReadLimits limits;
  limits.max_primitives = 100000;   // small: each input must end quickly
  try {
    Check(dvq::drawing::ReadScene(dvfuzz::AsText(data, size), limits), limits.max_primitives);
  } catch (const dvp::PlatformError&) {
    // refused with a reason: fine
  }
  return 0;
}
