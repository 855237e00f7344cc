// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Qt's application object takes the user's locale for every category, numbers included, so
// printf and strtod in the add-in and the libraries would write and read "2,5" where the user's
// decimal separator is a comma. Numbers in files, settings and exchange files always have a
// point, so the numeric category goes back to "C" once the application object exists (labels
// read the user's separator from the environment where they want it).
#include <clocale>

namespace host {

inline void KeepPointInNumbers() { std::setlocale(LC_NUMERIC, "C"); }

}  // namespace host
