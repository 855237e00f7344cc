// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Key filters shared by the number boxes of the add-in's windows.
#include <string>

namespace dv {

// Digits, Backspace, Tab and Enter pass; "." passes only when `text` holds no "." yet; every
// other key is discarded (set to 0).
void FilterDecimalKey(const std::string& text, int& keyAscii);

}  // namespace dv
