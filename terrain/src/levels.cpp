// SPDX-License-Identifier: GPL-3.0-or-later
#include "levels.h"

#include <charconv>
#include <cmath>
#include <string>

namespace dvt::detail {

namespace {

// The interval as its shortest decimal text, mantissa * 10^exponent (0.5 -> 5, -1).
struct Decimal {
  std::int64_t mantissa = 0;
  int exponent = 0;
};

Decimal Decompose(double interval) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, interval);  // shortest: "0.5", "2", "1e-05"
  Decimal d;
  int decimals = 0;
  bool after_point = false;
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p == '.') {
      after_point = true;
    } else if (*p >= '0' && *p <= '9') {
      d.mantissa = d.mantissa * 10 + (*p - '0');
      if (after_point) ++decimals;
    }
  }
  int exp = 0;
  if (p < r.ptr) std::from_chars(p + 1 + (p[1] == '+'), r.ptr, exp);
  d.exponent = exp - decimals;
  return d;
}

std::string Digits(__int128 v) {
  const bool negative = v < 0;
  unsigned __int128 u = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  std::string s;
  do {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(u % 10)));
    u /= 10;
  } while (u != 0);
  if (negative) s.insert(s.begin(), '-');
  return s;
}

double Value(const Decimal& d, double interval, std::int64_t step) {
  const std::string text = Digits(static_cast<__int128>(d.mantissa) * step) + "e" + std::to_string(d.exponent);
  double v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  return r.ec == std::errc() ? v : static_cast<double>(step) * interval;
}

// Steps beyond this lose the one-step accuracy of step = z / interval in doubles.
constexpr double kMaxStep = 4e15;

}  // namespace

LevelsResult LevelsBetween(double interval, double z_min, double z_max, std::int64_t max_count,
                           std::vector<Level>& levels) {
  levels.clear();
  if (!(z_min <= z_max)) return LevelsResult::kOk;
  // One step of margin on each side covers the rounding of the quotients.
  const double lo = std::floor(z_min / interval) - 1, hi = std::ceil(z_max / interval) + 1;
  if (!(std::abs(lo) <= kMaxStep && std::abs(hi) <= kMaxStep)) return LevelsResult::kTooMany;
  if (hi - lo + 1 > static_cast<double>(max_count) + 3) return LevelsResult::kTooMany;
  const Decimal d = Decompose(interval);
  for (auto step = static_cast<std::int64_t>(lo); step <= static_cast<std::int64_t>(hi); ++step) {
    const double v = Value(d, interval, step);
    if (v < z_min || v > z_max) continue;
    // An interval too fine for the elevations' precision makes neighbouring levels one double.
    if (!levels.empty() && v == levels.back().value) continue;
    levels.push_back({step, v});
  }
  if (static_cast<std::int64_t>(levels.size()) > max_count) return LevelsResult::kTooMany;
  return LevelsResult::kOk;
}

}  // namespace dvt::detail
