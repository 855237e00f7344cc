// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace dvt {

namespace {

// Only non-finite values reach this: NaN gives "nan", positive infinity "inf", and the other case,
// negative infinity, "-inf".
std::string NotFinite(double value) { return std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf"; }

// "-0.000" and "-0" are zero.
void DropNegativeZero(std::string& s) {
  // The search starts after the sign, so text holding only zeros and points after a minus loses
  // it: -0.0004 at 3 decimals prints "-0.000" and becomes "0.000".
  if (!s.empty() && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos) s.erase(0, 1);
}

}  // namespace

std::string FormatDecimal(double value, int decimals) {
  if (!std::isfinite(value)) return NotFinite(value);
  // Room for the largest double in fixed notation (309 digits) and 17 decimals.
  char buf[400];
  // A negative decimal count prints whole numbers, and more than 17 is cut to 17; for example
  // 3.14159 with 2 decimals gives "3.14".
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
  std::string s(buf, r.ptr);
  DropNegativeZero(s);
  return s;
}

std::string FormatShortest(double value) {
  if (!std::isfinite(value)) return NotFinite(value);
  // The shortest fixed-notation text that reads back as `value`; 1e-300 needs 300 zeros.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  std::string s(buf, r.ptr);
  DropNegativeZero(s);
  return s;
}

// Counts the decimals of the shortest text that reads back as the value; numbers that print
// without decimals, or are not finite, give 0.
int ShortestDecimals(double value) {
  if (!std::isfinite(value)) return 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);  // shortest, maybe "1e-05"
  const std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = s.find('e');
  const std::string_view mantissa = s.substr(0, e);
  const std::size_t point = mantissa.find('.');
  int decimals = point == std::string_view::npos ? 0 : static_cast<int>(mantissa.size() - point - 1);
  if (e != std::string_view::npos) {
    int exponent = 0;
    const char* p = s.data() + e + 1;
    // std::from_chars does not accept a leading '+', so a positive exponent's sign is skipped
    // first.
    if (*p == '+') ++p;
    std::from_chars(p, s.data() + s.size(), exponent);
    // Each power of ten moves the point: "1.5e-07" has 1 mantissa decimal and exponent -7, giving
    // 8; "1e+20" gives -20, clamped to 0 below.
    decimals -= exponent;
  }
  return std::max(decimals, 0);
}

}  // namespace dvt
