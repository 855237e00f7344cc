// SPDX-License-Identifier: GPL-3.0-or-later
// ACI colour numbers: the CAD program's 255-colour palette, used as the approximation of a
// true colour (group 62 beside group 420) for programs that read only colour numbers.
#include <array>
#include <cmath>

#include "dxf/dxf_drawing.h"

namespace dvp::dxf {

namespace {

struct Rgb {
  int r, g, b;
};

// 1..9 named colours; 10..249 24 hues of 10 shades each (full colour and a paler one at five
// brightness levels); 250..255 greys.
std::array<Rgb, 256> MakePalette() {
  std::array<Rgb, 256> p{};
  const Rgb named[10] = {{0, 0, 0},     {255, 0, 0},   {255, 255, 0}, {0, 255, 0},     {0, 255, 255},
                         {0, 0, 255},   {255, 0, 255}, {255, 255, 255}, {128, 128, 128}, {192, 192, 192}};
  for (int i = 0; i < 10; ++i) p[static_cast<size_t>(i)] = named[i];
  const double level[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  for (int i = 10; i < 250; ++i) {
    double hue = (i - 10) / 10 * 15.0;   // degrees
    int shade = (i - 10) % 10;
    double v = level[shade / 2];
    double s = shade % 2 == 0 ? 1.0 : 0.5;
    double c = v * s, hp = hue / 60.0;
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) { r = c; g = x; }
    else if (hp < 2) { r = x; g = c; }
    else if (hp < 3) { g = c; b = x; }
    else if (hp < 4) { g = x; b = c; }
    else if (hp < 5) { r = x; b = c; }
    else { r = c; b = x; }
    double m = v - c;
    p[static_cast<size_t>(i)] = {static_cast<int>(std::lround((r + m) * 255)),
                                 static_cast<int>(std::lround((g + m) * 255)),
                                 static_cast<int>(std::lround((b + m) * 255))};
  }
  const int grey[6] = {51, 91, 132, 173, 214, 255};
  for (int i = 0; i < 6; ++i) p[static_cast<size_t>(250 + i)] = {grey[i], grey[i], grey[i]};
  return p;
}

}  // namespace

int NearestColorIndex(int red, int green, int blue) {
  static const std::array<Rgb, 256> palette = MakePalette();
  int best = 7;
  long best_d = -1;
  for (int i = 1; i < 256; ++i) {
    const Rgb& c = palette[static_cast<size_t>(i)];
    long d = static_cast<long>(c.r - red) * (c.r - red) + static_cast<long>(c.g - green) * (c.g - green) +
             static_cast<long>(c.b - blue) * (c.b - blue);
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace dvp::dxf
