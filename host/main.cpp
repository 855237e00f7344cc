// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori: stands where the spreadsheet application stands. Each subcommand lives in its
// own file and registers itself in the command table. --version and --help answer from the
// program's own texts, before any window, office or add-in is touched.
#include <algorithm>
#include <exception>
#include <iostream>

#include "commands.h"
#include "dvp/error.h"
#include "help.h"

namespace host {

static std::vector<Command>& Table() {
  static std::vector<Command> table;
  return table;
}
RegisterCommand::RegisterCommand(Command c) { Table().push_back(std::move(c)); }

std::vector<Command> AllCommands() {
  std::vector<Command> cmds = Table();
  std::sort(cmds.begin(), cmds.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  return cmds;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Table())
    if (c.name == name) return &c;
  return nullptr;
}

bool ParseCommandArgs(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<OptionSpec>& options, ParsedArgs& out) {
  std::string error;
  if (ParseArgs(args, options, out, error)) return true;
  std::cerr << "dorvane-rori " << name << ": " << error << HelpHint(name) << "\n";
  return false;
}

bool ParseOptionsOnly(const std::string& name, const std::vector<std::string>& args,
                      const std::vector<OptionSpec>& options, ParsedArgs& out) {
  if (!ParseCommandArgs(name, args, options, out)) return false;
  if (out.operands.empty()) return true;
  std::cerr << "dorvane-rori " << name << ": unexpected argument '" << out.operands[0] << "'" << HelpHint(name)
            << "\n";
  return false;
}

}  // namespace host

int main(int argc, char** argv) {
  const std::vector<std::string> all(argv + 1, argv + argc);
  if (all.empty()) {
    std::cerr << host::ProgramHelpText(host::AllCommands());
    return 2;
  }
  const std::string& name = all[0];
  if (name == "--help" || name == "-h") {
    std::cout << host::ProgramHelpText(host::AllCommands());
    return 0;
  }
  if (name == "--version") {
    std::cout << host::VersionText();
    return 0;
  }
  const host::Command* command = host::FindCommand(name);
  if (!command) {
    std::cerr << "dorvane-rori: unknown " << (name[0] == '-' ? "option" : "command") << " '" << name
              << "' (see 'dorvane-rori --help')\n";
    return 2;
  }
  const std::vector<std::string> args(all.begin() + 1, all.end());
  if (host::AsksForHelp(args)) {
    std::cout << host::CommandHelpText(*command);
    return 0;
  }
  try {
    return command->run(args);
  } catch (const std::exception& e) {
    // A platform error's description; a sentence for a path the system would not take (too
    // long, a loop of links, no permission on the way).
    std::cerr << "dorvane-rori " << name << ": " << dvp::DescriptionOf(e) << "\n";
    return 1;
  }
}
