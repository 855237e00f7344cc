// SPDX-License-Identifier: GPL-3.0-or-later
// Arrowheads of leaders and dimensions drawn without their block: the drawing's own arrow block
// where it has one, else the standard shapes, drawn in a frame with the tip at the origin and
// the arrow's body towards negative x, one unit long.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "drawing/curves.h"
#include "drawing/entity_decoders.h"
#include "dvp/ascii.h"

namespace dvq::drawing {

namespace {

std::vector<Vec3> Circle(double cx, double r) {
  std::vector<Vec3> pts;
  AppendArcPoints(pts, {cx, 0, 0}, {r, 0, 0}, {0, r, 0}, 0, 2 * kPi, true);
  pts.pop_back();   // the ring closes itself
  return pts;
}

}  // namespace

void DrawArrowhead(EntityOutput& out, const Style& s, const Context& ctx, const Affine& m, const std::string& name,
                   Vec3 tip, Vec3 direction, double size) {
  if (!(size > 0) || !std::isfinite(size)) return;
  const double angle = std::atan2(direction.y, direction.x);
  const Affine frame = m * Affine::Translation(tip) * Affine::RotationZ(angle) * Affine::Scale({size, size, size});
  std::string key = dvp::AsciiUpper(name);
  if (!key.empty() && key != "_NONE" && out.DrawBlock(name, frame, true, s, ctx)) return;
  if (!key.empty() && key[0] != '_') key = "_" + key;
  Batch& b = out.BatchOf(s, ctx);
  const double k = 1.0 / 6;   // half width of the closed arrows, in lengths
  auto lines = [&](std::initializer_list<Vec3> pts) { out.PolylineOut(b, frame, std::vector<Vec3>(pts), false); };
  if (key == "_NONE") return;
  if (key == "_OPEN") return lines({{-1, k, 0}, {0, 0, 0}, {-1, -k, 0}});
  if (key == "_OPEN30") return lines({{-1, std::tan(15 * kDegree), 0}, {0, 0, 0}, {-1, -std::tan(15 * kDegree), 0}});
  if (key == "_OPEN90") return lines({{-0.5, 0.5, 0}, {0, 0, 0}, {-0.5, -0.5, 0}});
  if (key == "_CLOSED" || key == "_CLOSEDBLANK")
    return out.PolylineOut(b, frame, {{0, 0, 0}, {-1, k, 0}, {-1, -k, 0}}, true);
  if (key == "_OBLIQUE") return lines({{-0.5, -0.5, 0}, {0.5, 0.5, 0}});
  if (key == "_ARCHTICK") {   // a heavy oblique stroke
    const double w = 0.075;
    return out.FillOut(b, frame, {{{-0.5 + w, -0.5 - w, 0}, {0.5 + w, 0.5 - w, 0}, {0.5 - w, 0.5 + w, 0}, {-0.5 - w, -0.5 + w, 0}}},
                       true);
  }
  if (key == "_DOT") return out.FillOut(b, frame, {Circle(0, 0.5)}, false);
  if (key == "_DOTSMALL" || key == "_SMALL") return out.FillOut(b, frame, {Circle(0, 0.125)}, false);
  if (key == "_DOTBLANK" || key == "_ORIGIN" || key == "_ORIGIN2") return out.PolylineOut(b, frame, Circle(0, 0.5), true);
  if (key == "_BOXFILLED") return out.FillOut(b, frame, {{{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}}, false);
  if (key == "_BOXBLANK") return out.PolylineOut(b, frame, {{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}}, true);
  if (key == "_DATUMFILLED")
    return out.FillOut(b, frame, {{{0, 0.5773, 0}, {0, -0.5773, 0}, {-1, 0, 0}}}, false);
  if (key == "_DATUMBLANK") return out.PolylineOut(b, frame, {{0, 0.5773, 0}, {0, -0.5773, 0}, {-1, 0, 0}}, true);
  // The closed filled arrow, also for names the window does not know.
  out.FillOut(b, frame, {{{0, 0, 0}, {-1, k, 0}, {-1, -k, 0}}}, false);
}

}  // namespace dvq::drawing
