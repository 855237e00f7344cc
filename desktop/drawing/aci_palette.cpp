// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/aci_palette.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dvq::drawing {

namespace {

// 1..9 named colours; 10..249 24 hues 15 degrees apart, ten shades each (five brightness
// levels, each in full and in half saturation); 250..255 greys.
std::array<std::uint32_t, 256> MakePalette() {
  // Entry 0 holds black from the named table, but AciToRgb never returns it.
  std::array<std::uint32_t, 256> p{};
  const std::uint32_t named[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                                   0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i) p[static_cast<size_t>(i)] = named[i];
  const double level[5] = {1.0, 0.65, 0.5, 0.3, 0.15};
  for (int i = 10; i < 250; ++i) {
    // Worked case: i = 23 gives hue (13 / 10) * 15 = 15 degrees and shade 3. That is level[1] =
    // 0.65 at half saturation.
    const double hue = (i - 10) / 10 * 15.0;
    const int shade = (i - 10) % 10;
    const double value = level[shade / 2];
    const double saturation = shade % 2 == 0 ? 1.0 : 0.5;
    auto channel = [&](double n) {   // HSV to RGB, one channel
      double k = std::fmod(n + hue / 60.0, 6.0);
      double f = value - value * saturation * std::max(0.0, std::min({k, 4.0 - k, 1.0}));
      return static_cast<std::uint32_t>(std::lround(f * 255));
    };
    // The offsets 5, 3 and 1 give red, green and blue, packed as 0x00RRGGBB.
    p[static_cast<size_t>(i)] = channel(5) << 16 | channel(3) << 8 | channel(1);
  }
  const std::uint32_t grey[6] = {51, 80, 105, 130, 190, 255};
  // Multiplying by 0x010101 copies the value into each channel: 51 gives 0x333333.
  for (int i = 0; i < 6; ++i) p[static_cast<size_t>(250 + i)] = grey[i] * 0x010101u;
  return p;
}

}  // namespace

std::uint32_t AciToRgb(int index) {
  // A function-local static, so the palette is built once, on the first call.
  static const std::array<std::uint32_t, 256> palette = MakePalette();
  if (index < 1 || index > 255) index = 7;
  return palette[static_cast<size_t>(index)];
}

}  // namespace dvq::drawing
