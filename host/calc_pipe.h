// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "--calc [PIPE]" on a command line: the pipe of a running Calc.
#include <cstddef>
#include <string>
#include <vector>

namespace host {

// The pipe the menu entry in Calc and "dorvane-rori run --calc" use when none is named.
inline constexpr const char* kDefaultCalcPipe = "dorvane-rori";

// "--calc [PIPE]" at args[i]: the pipe named after it, or the default pipe when the next
// argument is missing or an option; `i` is left on the last argument taken.
inline std::string CalcPipeArgument(const std::vector<std::string>& args, std::size_t& i) {
  if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') return args[++i];
  return kDefaultCalcPipe;
}

}  // namespace host
