// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversions the add-in uses wherever a text or a double becomes a number.
#include <cstdint>
#include <string>

namespace dv {

// The leading decimal number of a text, "." as decimal separator whatever the locale, blanks
// skipped; 0 when the text does not begin with a number ("12abc" -> 12, "abc" -> 0).
double Val(const std::string& text);

// Round to an integer, halves to the even number; PlatformError("Overflow") outside the range.
std::int16_t CInt(double v);
std::int32_t CLng(double v);

}  // namespace dv
