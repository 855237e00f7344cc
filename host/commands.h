// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host's subcommands register themselves here; main() dispatches on the first argument.
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"

namespace host {

struct Command {
  std::string name;
  CommandHelp help;   // usage, options and examples: --help, the manual page, the parser
  std::function<int(const std::vector<std::string>& args)> run;   // args after the name
};

// Registration from a static object in each command's file.
struct RegisterCommand {
  explicit RegisterCommand(Command c);
};
// Every command, in name order.
std::vector<Command> AllCommands();
const Command* FindCommand(const std::string& name);

// Parses a command's arguments against its options; on a usage error says so on stderr as
// "dorvane-rori NAME: ERROR (see 'dorvane-rori NAME --help')" and gives false.
bool ParseCommandArgs(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<OptionSpec>& options, ParsedArgs& out);
// As ParseCommandArgs for a command that takes options only: an operand is a usage error too,
// said as "dorvane-rori NAME: unexpected argument 'X' (see 'dorvane-rori NAME --help')".
bool ParseOptionsOnly(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<OptionSpec>& options, ParsedArgs& out);

}  // namespace host
