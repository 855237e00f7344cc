// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Removes the product: the spreadsheet menu and add-in, the registry keys, the installed files.
#include <cstdint>

namespace dv {

// 0 when the removal ran, 1 when the user did not confirm.
std::int32_t Uninstall();

}  // namespace dv
