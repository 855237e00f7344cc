// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Collects primitives into the batches of a scene and, once everything is in, sorts each batch
// along a space-filling curve and cuts it into chunks with bounding boxes.
#include <map>
#include <tuple>

#include "drawing/scene.h"

namespace dvq::drawing {

class SceneBuilder {
 public:
  explicit SceneBuilder(Scene& scene) : scene_(scene) {}

  // The batch for primitives of `layer` in colour `rgb` and `lineweight` (hundredths of a
  // millimetre) under a block reference on `insert_layer` (-1 at top level).
  Batch& BatchFor(int layer, int insert_layer, std::uint32_t rgb, int lineweight);

  // Sorts and chunks every batch, computes the extents and the counts.
  void Finish();

 private:
  Scene& scene_;
  std::map<std::tuple<int, int, std::uint32_t, int>, size_t> index_;
};

}  // namespace dvq::drawing
