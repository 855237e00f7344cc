// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/scene_builder.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>

namespace dvq::drawing {

namespace {

// Primitives per chunk: small enough that a chunk at the edge of the view costs little,
// large enough that the chunk boxes of a big drawing are few.
constexpr std::uint32_t kChunkSize = 128;

// Interleaves the bits of two 16-bit cell numbers (Morton order).
std::uint32_t Interleave(std::uint32_t x, std::uint32_t y) {
  auto spread = [](std::uint32_t v) {
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
  };
  return spread(x) | (spread(y) << 1);
}

// Reorders `items` (with `stride` elements per primitive) along the Morton curve of their box
// centres over `extent`, then cuts them into chunks.
template <typename T, typename BoxOf>
void SortAndChunk(std::vector<T>& items, size_t stride, const Box& extent, BoxOf box_of,
                  std::vector<Batch::Chunk>& chunks) {
  const size_t n = items.size() / stride;
  std::vector<Box> boxes(n);
  for (size_t i = 0; i < n; ++i) boxes[i] = box_of(&items[i * stride]);
  const double w = std::max(extent.x1 - extent.x0, 1e-300), h = std::max(extent.y1 - extent.y0, 1e-300);
  std::vector<std::uint32_t> key(n);
  for (size_t i = 0; i < n; ++i) {
    double cx = ((boxes[i].x0 + boxes[i].x1) / 2 - extent.x0) / w;
    double cy = ((boxes[i].y0 + boxes[i].y1) / 2 - extent.y0) / h;
    auto cell = [](double f) { return static_cast<std::uint32_t>(std::clamp(f, 0.0, 1.0) * 65535.0); };
    key[i] = Interleave(cell(cx), cell(cy));
  }
  std::vector<std::uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) { return key[a] < key[b]; });
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (auto i : order)
    for (size_t k = 0; k < stride; ++k) sorted.push_back(items[i * stride + k]);
  items.swap(sorted);
  chunks.clear();
  for (std::uint32_t begin = 0; begin < n; begin += kChunkSize) {
    Batch::Chunk c;
    c.begin = begin;
    c.end = static_cast<std::uint32_t>(std::min<size_t>(n, begin + kChunkSize));
    for (auto k = c.begin; k < c.end; ++k) c.box.Add(boxes[order[k]]);
    chunks.push_back(c);
  }
}

// Code points of a UTF-8 text: what a reader counts as characters.
size_t Characters(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

constexpr double kPi = 3.14159265358979323846;
// Average advance of a character and depth below the baseline, in cap heights, of the fonts the
// window draws with.
constexpr double kAdvance = 0.8, kDescent = 0.3;

}  // namespace

Box ArcExtent(const Arc& a) {
  auto at = [&](double t) {
    return Vec2{a.centre.x + a.u.x * std::cos(t) + a.v.x * std::sin(t),
                a.centre.y + a.u.y * std::cos(t) + a.v.y * std::sin(t)};
  };
  Box b;
  b.Add(at(a.t0));
  b.Add(at(a.t1));
  // x and y are extreme where their derivative vanishes: at atan2(v, u) and half a turn on.
  for (double first : {std::atan2(a.v.x, a.u.x), std::atan2(a.v.y, a.u.y)})
    for (int k = 0; k < 2; ++k) {
      double t = first + k * kPi;
      t = a.t0 + std::fmod(std::fmod(t - a.t0, 2 * kPi) + 2 * kPi, 2 * kPi);   // first at or after t0
      if (t <= a.t1) b.Add(at(t));
    }
  return b;
}

namespace {

// The width of a text's widest line and its number of lines, each line as wide as `width` says
// and wrapped at the text's wrap width.
template <typename Width>
std::pair<double, double> TextBlock(const Text& t, Width width) {
  double widest = 0, lines = 0;
  for (const auto& line : t.lines) {
    const double w = width(line);
    if (t.wrap_width > 0 && w > t.wrap_width) {
      widest = std::max(widest, t.wrap_width);
      lines += std::ceil(w / t.wrap_width);
    } else {
      widest = std::max(widest, w);
      lines += 1;
    }
  }
  return {widest, lines};
}

}  // namespace

Box TextExtent(const Text& t) {
  const double h = t.height, wf = std::fabs(t.width_factor);
  auto [width, lines] =
      TextBlock(t, [&](const std::string& line) { return static_cast<double>(Characters(line)) * h * kAdvance * wf; });
  lines = std::max(lines, 1.0);
  const double spacing = (lines - 1) * t.line_spacing;
  double first = 0;   // first baseline above the reference point
  switch (t.valign) {
    case Text::VAlign::Baseline: first = 0; break;
    case Text::VAlign::Bottom: first = h * kDescent + spacing; break;
    case Text::VAlign::Middle: first = -h / 2 + spacing / 2; break;
    case Text::VAlign::Top: first = -h; break;
  }
  const double top = first + h, bottom = first - spacing - h * kDescent;
  const double left = t.halign == Text::HAlign::Left ? 0 : t.halign == Text::HAlign::Center ? -width / 2 : -width;
  const double c = std::cos(t.rotation), s = std::sin(t.rotation);
  const double mirror = t.width_factor < 0 ? -1 : 1, flip = t.upside_down ? -1 : 1;
  Box b;
  for (double x : {left, left + width})
    for (double y : {bottom, top}) {
      const double lx = x * mirror, ly = y * flip;
      b.Add(Vec2{t.at.x + lx * c - ly * s, t.at.y + lx * s + ly * c});
    }
  return b;
}

Box TextBox(const Text& t) {
  // Bytes, not characters, and a full cap height per character: wide enough for any font.
  const double per_char = t.height * std::fabs(t.width_factor);
  const auto [width, lines] = TextBlock(
      t, [&](const std::string& line) { return static_cast<double>(std::max<size_t>(1, line.size())) * per_char; });
  double tall = t.height * 1.5 + t.line_spacing * lines;
  double reach = std::hypot(width, tall);   // any rotation and alignment stays inside
  Box b;
  b.Add(Vec2{t.at.x - reach, t.at.y - reach});
  b.Add(Vec2{t.at.x + reach, t.at.y + reach});
  return b;
}

Batch& SceneBuilder::BatchFor(int layer, int insert_layer, std::uint32_t rgb, int lineweight) {
  auto key = std::make_tuple(layer, insert_layer, rgb, lineweight);
  auto it = index_.find(key);
  if (it != index_.end()) return scene_.batches[it->second];
  index_.emplace(key, scene_.batches.size());
  Batch& b = scene_.batches.emplace_back();
  b.layer = layer;
  b.insert_layer = insert_layer;
  b.rgb = rgb;
  b.lineweight = lineweight;
  return b;
}

void SceneBuilder::Finish() {
  Box extent;
  for (const Batch& b : scene_.batches) {
    for (const Vec2& p : b.segments) extent.Add(p);
    for (const Arc& a : b.arcs) extent.Add(ArcExtent(a));
    for (const Vec2& p : b.points) extent.Add(p);
    for (const Text& t : b.texts) extent.Add(TextExtent(t));   // not the generous culling box
    for (const Fill& f : b.fills) extent.Add(f.box);
    for (const Ray& r : b.rays) extent.Add(r.origin);
  }
  scene_.extents = extent;
  for (Batch& b : scene_.batches) {
    SortAndChunk(b.segments, 2, extent, [](const Vec2* s) {
      Box box;
      box.Add(s[0]);
      box.Add(s[1]);
      return box;
    }, b.segment_chunks);
    SortAndChunk(b.arcs, 1, extent, [](const Arc* a) { return ArcExtent(*a); }, b.arc_chunks);
    SortAndChunk(b.points, 1, extent, [](const Vec2* p) {
      Box box;
      box.Add(*p);
      return box;
    }, b.point_chunks);
    SortAndChunk(b.texts, 1, extent, [](const Text* t) { return TextBox(*t); }, b.text_chunks);
    SortAndChunk(b.fills, 1, extent, [](const Fill* f) { return f->box; }, b.fill_chunks);
    scene_.segment_count += b.segments.size() / 2;
    scene_.arc_count += b.arcs.size();
    scene_.point_count += b.points.size();
    scene_.text_count += b.texts.size();
    scene_.fill_count += b.fills.size();
  }
}

}  // namespace dvq::drawing
