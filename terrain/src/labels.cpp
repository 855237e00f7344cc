// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/labels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dvt/number_text.h"

namespace dvt {

namespace {

// Cap on labels per contour: a spacing far too small for the line gives this many, not millions.
constexpr long kMaxLabels = 10000;

// A polyline measured along its length (closed: including the segment back to the start).
class Measured {
 public:
  Measured(const std::vector<PlanPoint>& points, bool closed) : points_(points), closed_(closed) {
    const std::size_t segments = closed ? points.size() : points.size() - 1;
    at_.assign(segments + 1, 0.0);
    for (std::size_t i = 0; i < segments; ++i) {
      const PlanPoint& a = points[i];
      const PlanPoint& b = points[(i + 1) % points.size()];
      at_[i + 1] = at_[i] + std::hypot(b.x - a.x, b.y - a.y);
    }
  }
  double length() const { return at_.back(); }
  // The point at distance s from the start (wrapped on a closed line, clamped on an open one).
  PlanPoint At(double s) const {
    const double l = length();
    s = closed_ ? s - std::floor(s / l) * l : std::clamp(s, 0.0, l);
    std::size_t i = std::upper_bound(at_.begin(), at_.end(), s) - at_.begin();
    i = std::clamp<std::size_t>(i, 1, at_.size() - 1) - 1;
    const PlanPoint& a = points_[i];
    const PlanPoint& b = points_[(i + 1) % points_.size()];
    const double piece = at_[i + 1] - at_[i];
    const double f = piece > 0 ? (s - at_[i]) / piece : 0.0;
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
  }
  // Direction of the segment holding distance s.
  double SegmentAngle(double s) const {
    std::size_t i = std::upper_bound(at_.begin(), at_.end(), std::clamp(s, 0.0, length())) - at_.begin();
    i = std::clamp<std::size_t>(i, 1, at_.size() - 1) - 1;
    const PlanPoint& a = points_[i];
    const PlanPoint& b = points_[(i + 1) % points_.size()];
    return std::atan2(b.y - a.y, b.x - a.x);
  }

 private:
  const std::vector<PlanPoint>& points_;
  bool closed_;
  std::vector<double> at_;
};

double Upright(double angle) {
  if (angle > std::numbers::pi / 2) return angle - std::numbers::pi;
  if (angle <= -std::numbers::pi / 2) return angle + std::numbers::pi;
  return angle;
}

}  // namespace

std::vector<LabelPlacement> PlaceLabels(const Contour& contour, double spacing, double text_width) {
  std::vector<LabelPlacement> labels;
  if (contour.points.size() < 2) return labels;
  const bool closed = contour.closed && contour.points.size() >= 3;
  const Measured line(contour.points, closed);
  const double length = line.length();
  const double width = std::isfinite(text_width) ? std::max(text_width, 0.0) : 0.0;
  if (!(length > 0) || !std::isfinite(length) || length < 2 * width) return labels;
  long count = 1;
  if (std::isfinite(spacing) && spacing > 0)
    count = std::clamp(std::lround(std::min(length / spacing, static_cast<double>(kMaxLabels))), 1L, kMaxLabels);
  const double step = length / static_cast<double>(count);
  for (long i = 0; i < count; ++i) {
    double s = (static_cast<double>(i) + 0.5) * step;
    // On an open line the text stays within it.
    if (!closed) s = std::clamp(s, width / 2, length - width / 2);
    const PlanPoint p = line.At(s);
    double angle = line.SegmentAngle(s);
    if (width > 0) {
      const PlanPoint a = line.At(s - width / 2), b = line.At(s + width / 2);
      if (a.x != b.x || a.y != b.y) angle = std::atan2(b.y - a.y, b.x - a.x);
    }
    labels.push_back({p.x, p.y, Upright(angle)});
  }
  return labels;
}

std::string FormatLevel(double level, double interval) { return FormatDecimal(level, ShortestDecimals(interval)); }

}  // namespace dvt
