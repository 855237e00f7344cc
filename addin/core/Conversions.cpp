// SPDX-License-Identifier: GPL-3.0-or-later
// Lenient number reading and rounding with halves to even, as every numeric setting uses them.
#include "core/Conversions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "dvp/error.h"
#include "dvp/value.h"

namespace dv {

double Val(const std::string& text) {
  // Blanks (and tabs, line feeds) are skipped anywhere among the digits, as the classic Val does.
  std::string s;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
    s.push_back(c);
  }
  std::size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num.push_back(s[i++]);
  bool digits = false, dot = false;
  while (i < s.size()) {
    char c = s[i];
    if (c >= '0' && c <= '9') { num.push_back(c); digits = true; }
    else if (c == '.' && !dot) { num.push_back(c); dot = true; }
    else break;
    ++i;
  }
  if (!digits) return 0;
  // Optional exponent (E or D), only when digits follow.
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::size_t j = i + 1;
    std::string ex = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex.push_back(s[j++]);
    std::size_t k = j;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ex.push_back(s[k++]);
    if (k > j) num += ex;
  }
  // Read whatever the process's locale (strtod would stop at the point where the decimal
  // separator is a comma); a number out of a double's range is 0.
  return dvp::ParseDecimal(num).value_or(0);
}

namespace {
double RoundHalfEven(double v) {
  double r = std::nearbyint(v);   // default rounding mode: to nearest, ties to even
  return r;
}
template <class T>
T RoundTo(double v) {
  if (std::isnan(v)) throw dvp::PlatformError("Overflow", dvp::errnum::kOverflow);
  double r = RoundHalfEven(v);
  if (r < static_cast<double>(std::numeric_limits<T>::min()) ||
      r > static_cast<double>(std::numeric_limits<T>::max()))
    throw dvp::PlatformError("Overflow", dvp::errnum::kOverflow);
  return static_cast<T>(r);
}
}  // namespace

std::int16_t CInt(double v) { return RoundTo<std::int16_t>(v); }
std::int32_t CLng(double v) { return RoundTo<std::int32_t>(v); }

}  // namespace dv
