// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Addresses of blocks of a sheet as the spreadsheet writes them in its range prompt.
#include <string>

namespace dvq {

// "$B$2:$D$300", "$C$7" for one cell, "B:D" for whole columns, "2:5" for whole rows (and for the
// whole sheet); rows and columns counted from 1. With `sheet` given the address names it:
// "Sheet2!B:D", "'My data'!$B$2:$D$9" (quoted when the name is more than letters, digits and
// underscores, or begins with a digit).
std::string BlockAddress(int row1, int col1, int row2, int col2, const std::string& sheet = "");

}  // namespace dvq
