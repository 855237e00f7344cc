// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "--calc [PIPE]" on a command line: the pipe of a running Calc.
#include <string>

namespace host {

// The pipe the menu entry in Calc and "dorvane-rori run --calc" use when none is named.
inline constexpr const char* kDefaultCalcPipe = "dorvane-rori";

// The pipe "--calc [PIPE]" names: the value given, or the default pipe without one.
inline std::string CalcPipe(const std::string& given) { return given.empty() ? kDefaultCalcPipe : given; }

}  // namespace host
