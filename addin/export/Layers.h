#pragma once
// Numbering of the export's new layers.
#include <cstdint>
#include <string>
#include <vector>

namespace dv {

inline constexpr const char* kPointsLayerPrefix = "Dorvane";
inline constexpr const char* kTextLayerPrefix = "DvText";

// The highest number that follows `prefix` (in any case, anywhere in the name, first
// occurrence; its leading number, halves to even) among the names; 0 when none carries one.
// Layer names are matched without regard to case, so a new layer named prefix + (result + 1)
// is never one the drawing already has.
std::int32_t HighestLayerNumber(const std::vector<std::string>& names, const std::string& prefix);

}  // namespace dv
