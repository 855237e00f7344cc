// SPDX-License-Identifier: GPL-3.0-or-later
// Layer numbers and colour components of the export's new layers.
#include "core/Conversions.h"
#include "export/ACADMod.h"
#include "export/Layers.h"

namespace dv {

void SplitColor(std::int32_t color, std::int16_t& red, std::int16_t& green, std::int16_t& blue) {
  // The remainder keeps the sign of the colour, so values outside 0..16777215 give components
  // outside 0..255, which are handed on as they are.
  std::int32_t r = color % 256;
  std::int32_t t = (color - r) / 256;
  std::int32_t g = t % 256;
  std::int32_t b = (t - g) / 256;
  red = static_cast<std::int16_t>(r);
  green = static_cast<std::int16_t>(g);
  blue = static_cast<std::int16_t>(b);
}

namespace {

// ASCII letters folded: the CAD program matches layer names without regard to case, and the
// prefixes are ASCII.
std::string Folded(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

std::int32_t HighestLayerNumber(const std::vector<std::string>& names, const std::string& prefix) {
  // Names in any case count: "DORVANE3" is the layer the CAD program would hand back for
  // "Dorvane3", so the next number must lie above it.
  const std::string wanted = Folded(prefix);
  std::int32_t n = 0;
  for (const auto& name : names) {
    auto at = Folded(name).find(wanted);
    if (at == std::string::npos) continue;
    std::int32_t k = CLng(Val(name.substr(at + prefix.size())));
    if (k > n) n = k;
  }
  return n;
}

}  // namespace dv
