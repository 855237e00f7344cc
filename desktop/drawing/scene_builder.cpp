#include "drawing/scene_builder.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace dvq::drawing {

namespace {

// Primitives per chunk: small enough that a chunk at the edge of the view costs little,
// large enough that the chunk boxes of a big drawing are few.
constexpr std::uint32_t kChunkSize = 128;

Box ArcBox(const Arc& a) {
  // The box of the whole ellipse: tight enough for culling.
  double ex = std::hypot(a.u.x, a.v.x), ey = std::hypot(a.u.y, a.v.y);
  Box b;
  b.Add(Vec2{a.centre.x - ex, a.centre.y - ey});
  b.Add(Vec2{a.centre.x + ex, a.centre.y + ey});
  return b;
}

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

}  // namespace

Box TextBox(const Text& t) {
  size_t longest = 1;
  for (const auto& line : t.lines) longest = std::max(longest, line.size());
  double width = t.wrap_width > 0 ? t.wrap_width
                                  : static_cast<double>(longest) * t.height * std::fabs(t.width_factor);
  double tall = t.height * 1.5 + t.line_spacing * static_cast<double>(t.lines.size());
  double reach = std::hypot(width, tall);   // any rotation and alignment stays inside
  Box b;
  b.Add(Vec2{t.at.x - reach, t.at.y - reach});
  b.Add(Vec2{t.at.x + reach, t.at.y + reach});
  return b;
}

Batch& SceneBuilder::BatchFor(int layer, int insert_layer, std::uint32_t rgb) {
  auto key = std::make_tuple(layer, insert_layer, rgb);
  auto it = index_.find(key);
  if (it != index_.end()) return scene_.batches[it->second];
  index_.emplace(key, scene_.batches.size());
  Batch& b = scene_.batches.emplace_back();
  b.layer = layer;
  b.insert_layer = insert_layer;
  b.rgb = rgb;
  return b;
}

void SceneBuilder::Finish() {
  Box extent;
  for (const Batch& b : scene_.batches) {
    for (const Vec2& p : b.segments) extent.Add(p);
    for (const Arc& a : b.arcs) extent.Add(ArcBox(a));
    for (const Vec2& p : b.points) extent.Add(p);
    for (const Text& t : b.texts) {
      // Texts widen the extents by their actual reach, not the generous culling box.
      extent.Add(t.at);
      double w = static_cast<double>(t.lines.empty() ? 0 : t.lines[0].size()) * t.height * 0.8;
      extent.Add(Vec2{t.at.x + w * std::cos(t.rotation), t.at.y + w * std::sin(t.rotation)});
    }
  }
  scene_.extents = extent;
  for (Batch& b : scene_.batches) {
    SortAndChunk(b.segments, 2, extent, [](const Vec2* s) {
      Box box;
      box.Add(s[0]);
      box.Add(s[1]);
      return box;
    }, b.segment_chunks);
    SortAndChunk(b.arcs, 1, extent, [](const Arc* a) { return ArcBox(*a); }, b.arc_chunks);
    SortAndChunk(b.points, 1, extent, [](const Vec2* p) {
      Box box;
      box.Add(*p);
      return box;
    }, b.point_chunks);
    SortAndChunk(b.texts, 1, extent, [](const Text* t) { return TextBox(*t); }, b.text_chunks);
    scene_.segment_count += b.segments.size() / 2;
    scene_.arc_count += b.arcs.size();
    scene_.point_count += b.points.size();
    scene_.text_count += b.texts.size();
  }
}

}  // namespace dvq::drawing
