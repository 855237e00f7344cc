// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbering of the export's new layers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvp/cad.h"

namespace dv {

inline constexpr const char* kPointsLayerPrefix = "Dorvane";
inline constexpr const char* kTextLayerPrefix = "DvText";
inline constexpr const char* kSurfaceLayerPrefix = "DvSurface";
inline constexpr const char* kContourLayerPrefix = "DvContour";
inline constexpr const char* kMajorLayerPrefix = "DvMajor";

// The highest number that follows `prefix` (in any case, anywhere in the name, first
// occurrence; its leading number, halves to even) among the names; 0 when none carries one.
// Layer names are matched without regard to case, so a new layer named prefix + (result + 1)
// is never one the drawing already has.
std::int32_t HighestLayerNumber(const std::vector<std::string>& names, const std::string& prefix);

// Adds the layer `prefix` + the next number, makes it the active layer and gives it `color`
// (red + 256 green + 65536 blue), as AddLayer does for its kinds; reports its own errors
// ("Error in AddLayer: ...") and raises none.
void AddNumberedLayer(const std::shared_ptr<dvp::cad::Application>& app, const std::string& prefix,
                      std::int32_t color);

}  // namespace dv
