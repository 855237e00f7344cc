// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The texts written beside each point: point ID, coordinates or Z alone, rounded to the chosen
// number of decimals and written with the user's decimal separator.
#include <string>

namespace dv {

// The decimal separator of the user's numeric locale (LC_ALL / LC_NUMERIC / LANG), "." when
// the locale does not say or cannot be loaded.
std::string UserDecimalSeparator();

// A coordinate rounded to `decimals` places (halves to the even digit, taken on the number's
// 15 significant digits, as the user sees it), in its shortest form without trailing zeros.
std::string FormatLabelNumber(double v, int decimals, const std::string& separator);

// The label of one point: part k is on when character k of `txtOption` is "1" (1 ID,
// 2 coordinates X Y Z, 3 Z alone unless part 2 is on). Parts are two blanks apart; a label never
// starts with the separator. Part 4 (the description) is a text of its own, not part of this.
std::string ComposeLabel(const std::string& txtOption, const std::string& id, double x, double y,
                         double z, int decimals, const std::string& separator);

}  // namespace dv
