// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the program says about itself: --version, --help of the program and of each command, and
// the manual page dorvane-rori(1), all made from the commands' own declarations.
#include <string>
#include <vector>

#include "commands.h"

namespace host {

// "dorvane-rori 1.3" and the licence.
std::string VersionText();
// The program's usage: its commands with their summaries, and where the user guide lies.
std::string ProgramHelpText(const std::vector<Command>& commands);
// One command's usage, description, arguments, options and examples.
std::string CommandHelpText(const Command& command);
// The manual page in roff (man(7)): every command with its options, the environment, the
// per-user folder and the exit status.
std::string ManPage(const std::vector<Command>& commands);

}  // namespace host
