// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The survey points of a drawing and their labels. The export writes each point's label (ID,
// coordinates or elevation, two blanks between parts) at (x + d, y + d, z) and its description
// at (x + d, y - d, z), d being the text displacement; so a point's texts are the ones at its
// own elevation on the diagonals through it, the nearest ones being its own.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "drawing/scene.h"

namespace dvq::drawing {

struct Label {
  double x = 0, y = 0, z = 0;   // insertion point
  std::string text;
};

// Sets id and description of every point from the texts beside it.
void AttachLabels(std::vector<SurveyPoint>& points, const std::vector<Label>& labels);

// The point ID in a label: the first part unless the label holds only coordinates (three
// parts, or a single number that is the elevation `z`).
std::string IdFromLabel(const std::string& label, double z);

// Nearest survey point to a position, over a grid of buckets.
class PointFinder {
 public:
  explicit PointFinder(const std::vector<SurveyPoint>& points);
  // Index of the nearest point for which `accept(index)` is true within `radius`, or -1.
  template <typename Accept>
  int Nearest(Vec2 at, double radius, Accept accept) const;

 private:
  const std::vector<SurveyPoint>& points_;
  Box box_;
  double cell_ = 1;
  int cols_ = 0, rows_ = 0;
  std::vector<std::uint32_t> start_;   // bucket b holds order_[start_[b] .. start_[b + 1])
  std::vector<std::uint32_t> order_;
};

template <typename Accept>
int PointFinder::Nearest(Vec2 at, double radius, Accept accept) const {
  if (points_.empty() || !(radius > 0)) return -1;
  // Cell numbers clamped before the conversion, so far-away positions stay in range.
  auto cell = [&](double v, double origin, int count) {
    return static_cast<int>(std::clamp(std::floor((v - origin) / cell_), -1.0, static_cast<double>(count)));
  };
  auto col = [&](double x) { return cell(x, box_.x0, cols_); };
  auto row = [&](double y) { return cell(y, box_.y0, rows_); };
  int c0 = std::max(0, col(at.x - radius)), c1 = std::min(cols_ - 1, col(at.x + radius));
  int r0 = std::max(0, row(at.y - radius)), r1 = std::min(rows_ - 1, row(at.y + radius));
  int best = -1;
  double best_d = radius * radius;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      size_t b = static_cast<size_t>(r) * static_cast<size_t>(cols_) + static_cast<size_t>(c);
      for (auto k = start_[b]; k < start_[b + 1]; ++k) {
        const SurveyPoint& p = points_[order_[k]];
        double d = (p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y);
        if (d <= best_d && accept(static_cast<int>(order_[k]))) {
          best_d = d;
          best = static_cast<int>(order_[k]);
        }
      }
    }
  return best;
}

}  // namespace dvq::drawing
