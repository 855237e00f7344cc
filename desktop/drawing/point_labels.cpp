// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/point_labels.h"

#include <bit>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "dvp/value.h"

namespace dvq::drawing {

namespace {

// Relative tolerance for "the same position": a label's insertion point is the point's
// coordinate plus the displacement, rounded once in double precision.
constexpr double kSamePosition = 1e-9;

// Labels match only on exactly equal elevation bits. -0.0 is folded into 0.0 so both zeros match.
std::uint64_t Key(double z) { return std::bit_cast<std::uint64_t>(z == 0 ? 0.0 : z); }

// Splits at runs of two or more blanks: "A1  12.5" gives "A1" and "12.5". A label without a double
// blank, or an empty one, is a single part.
std::vector<std::string> Parts(const std::string& label) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    size_t gap = label.find("  ", start);
    parts.push_back(label.substr(start, gap == std::string::npos ? std::string::npos : gap - start));
    if (gap == std::string::npos) break;
    start = gap + 2;
    while (start < label.size() && label[start] == ' ') ++start;   // a wider gap is one gap
  }
  return parts;
}

// True when `text` is the elevation `z` written with the decimals it shows (either separator).
bool IsElevation(std::string text, double z) {
  // Commas become points, so "12,50" reads as 12.5 with two decimals.
  for (char& c : text)
    if (c == ',') c = '.';
  const std::optional<double> read = dvp::ParseDecimal(text);   // a point whatever the locale
  if (!read) return false;
  const double v = *read;
  size_t dot = text.find('.');
  // Tolerance is half a unit of the last shown decimal: "12.5" against z = 12.46 differs by 0.04,
  // within 0.05.
  int decimals = dot == std::string::npos ? 0 : static_cast<int>(text.size() - dot - 1);
  return std::fabs(v - z) <= 0.5 * std::pow(10.0, -decimals) + kSamePosition * std::fabs(z);
}

}  // namespace

std::string IdFromLabel(const std::string& label, double z) {
  std::vector<std::string> parts = Parts(label);
  if (parts.size() == 3) return {};   // X  Y  Z
  if (parts.size() == 1 && IsElevation(parts[0], z)) return {};
  return parts[0];
}

void AttachLabels(std::vector<SurveyPoint>& points, const std::vector<Label>& labels) {
  // Labels are grouped by exact elevation, so each point only looks at labels of its own height.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> at_elevation;
  for (size_t i = 0; i < labels.size(); ++i) at_elevation[Key(labels[i].z)].push_back(static_cast<std::uint32_t>(i));
  for (SurveyPoint& p : points) {
    auto it = at_elevation.find(Key(p.z));
    if (it == at_elevation.end()) continue;
    // The tolerance grows with the size of the coordinates, matching the rounding of large ones.
    const double tol = kSamePosition * (std::fabs(p.x) + std::fabs(p.y) + 1);
    int label = -1, description = -1;
    double label_d = 0, description_d = 0;
    for (auto i : it->second) {
      const Label& l = labels[i];
      double dx = l.x - p.x, dy = l.y - p.y;
      // Both of a point's texts lie at positive dx, so labels to its left are skipped.
      if (dx < -tol) continue;
      // Label on the rising diagonal (dy = dx), description on the falling one (dy = -dx). The
      // smallest dx wins; a later candidate replaces it only when nearer by more than tol, so of
      // equal ones the first is kept.
      if (std::fabs(dx - dy) <= tol + kSamePosition * dx && (label < 0 || dx < label_d - tol)) {
        label = static_cast<int>(i);
        label_d = dx;
      } else if (std::fabs(dx + dy) <= tol + kSamePosition * dx && (description < 0 || dx < description_d - tol)) {
        description = static_cast<int>(i);
        description_d = dx;
      }
    }
    // A point without a matching text keeps the id and description it had.
    if (label >= 0) p.id = IdFromLabel(labels[static_cast<size_t>(label)].text, p.z);
    if (description >= 0) p.description = labels[static_cast<size_t>(description)].text;
  }
}

// Keeps a reference to `points`, which must outlive the finder and stay unchanged. The points are
// bucket-sorted by counting: count per bucket, prefix sums, then placement.
PointFinder::PointFinder(const std::vector<SurveyPoint>& points) : points_(points) {
  for (const auto& p : points) box_.Add(Vec2{p.x, p.y});
  if (points.empty()) return;
  // About two points a bucket over the points' box.
  double w = box_.x1 - box_.x0, h = box_.y1 - box_.y0;
  double area = std::max(w * h, 0.0);
  // For 100 points over 100 by 50: the cell is sqrt(100) = 10, giving 11 columns and 6 rows. A box
  // of zero area takes its longer side, or 1.
  cell_ = area > 0 ? std::sqrt(2 * area / static_cast<double>(points.size())) : std::max({w, h, 1.0});
  if (!(cell_ > 0) || !std::isfinite(cell_)) cell_ = 1;
  cols_ = static_cast<int>(std::min(4096.0, std::floor(w / cell_) + 1));
  rows_ = static_cast<int>(std::min(4096.0, std::floor(h / cell_) + 1));
  // Once the counts are capped at 4096, the cell grows so the grid still covers the whole box.
  cell_ = std::max({cell_, w / cols_ * 1.000001, h / rows_ * 1.000001});
  const size_t buckets = static_cast<size_t>(cols_) * static_cast<size_t>(rows_);
  std::vector<std::uint32_t> bucket(points.size());
  start_.assign(buckets + 1, 0);
  for (size_t i = 0; i < points.size(); ++i) {
    size_t c = static_cast<size_t>(std::min<double>(cols_ - 1, std::floor((points[i].x - box_.x0) / cell_)));
    size_t r = static_cast<size_t>(std::min<double>(rows_ - 1, std::floor((points[i].y - box_.y0) / cell_)));
    bucket[i] = static_cast<std::uint32_t>(r * static_cast<size_t>(cols_) + c);
    // Counted one slot ahead, so the prefix sums below turn the counts into bucket starts.
    ++start_[bucket[i] + 1];
  }
  for (size_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
  order_.resize(points.size());
  // A write cursor per bucket, starting at its start, so points keep their input order within a
  // bucket.
  std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
  for (size_t i = 0; i < points.size(); ++i) order_[fill[bucket[i]]++] = static_cast<std::uint32_t>(i);
}

}  // namespace dvq::drawing
