// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Numbers as plain decimal text: digits, a point as decimal separator whatever the locale,
// never exponent form.
#include <string>

namespace dvt {

// Rounded to `decimals` places (0 to 17), trailing zeros kept: 3.5 with 3 -> "3.500". A value
// that rounds to zero has no minus sign. Not-a-number and infinities give "nan", "inf", "-inf".
std::string FormatDecimal(double value, int decimals);

// The shortest text that reads back as the same double: 212.345 -> "212.345", 1e20 ->
// "100000000000000000000", 0.1 + 0.2 -> "0.30000000000000004".
std::string FormatShortest(double value);

// Number of decimals of the shortest text of `value` (0.5 -> 1, 0.25 -> 2, 2 -> 0).
int ShortestDecimals(double value);

}  // namespace dvt
