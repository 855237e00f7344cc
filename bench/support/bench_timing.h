// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The benchmarks' measures: milliseconds between two instants or of one call, and the median of
// a set of times.
#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace dvbench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The wall time of one call of f.
inline double Ms(const std::function<void()>& f) {
  const auto t0 = Clock::now();
  f();
  return Ms(t0, Clock::now());
}

// The middle value (of an even count, the upper of the two middle ones); 0 when there is none.
inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace dvbench
