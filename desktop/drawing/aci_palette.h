// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CAD program's 255 colour numbers (ACI) as RGB.
#include <cstdint>

namespace dvq::drawing {

// 0x00RRGGBB of colour number 1..255; other numbers give white (7), the default.
std::uint32_t AciToRgb(int index);

}  // namespace dvq::drawing
