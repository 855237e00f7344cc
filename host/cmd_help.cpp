// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori help: the program's help, one command's help, or the manual page (which the build
// makes from it, so the page says what the program accepts).
#include <iostream>

#include "commands.h"
#include "help.h"

namespace {

// The one static object serves both as the text that help prints and as the option list that
// ShowHelp parses against, so the two cannot drift apart.
const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {"[COMMAND]", "--man"},
      "show the commands, one command's help, or the manual page",
      "Without COMMAND, the list of commands; with it, what 'dorvane-rori COMMAND --help' shows.",
      {{"COMMAND", "the command to explain"}},
      {{"--man", "", "print the manual page dorvane-rori(1) in roff, as 'man dorvane-rori' shows it"}},
      {"dorvane-rori help export"}};
  return help;
}

int ShowHelp(const std::vector<std::string>& args) {
  host::ParsedArgs parsed;
  if (!host::ParseCommandArgs("help", args, Help().options, parsed)) return 2;
  // --man is the only option declared, so any parsed option means the manual page was asked for.
  const bool man = !parsed.options.empty();
  // Two operands, or --man together with a COMMAND, are refused with status 2 rather than silently
  // dropping one of them.
  if (parsed.operands.size() > 1 || (man && !parsed.operands.empty())) {
    std::cerr << "dorvane-rori help: takes one COMMAND, or --man" << host::HelpHint("help") << "\n";
    return 2;
  }
  if (man) {
    std::cout << host::ManPage(host::AllCommands());
    return 0;
  }
  if (parsed.operands.empty()) {
    std::cout << host::ProgramHelpText(host::AllCommands());
    return 0;
  }
  // A null result means the name matches no registered command; that is a usage error with status
  // 2, not a failure of the program.
  const host::Command* command = host::FindCommand(parsed.operands[0]);
  if (!command) {
    std::cerr << "dorvane-rori help: unknown command '" << parsed.operands[0] << "' (see 'dorvane-rori --help')\n";
    return 2;
  }
  std::cout << host::CommandHelpText(*command);
  return 0;
}

host::RegisterCommand reg({"help", Help(), ShowHelp});

}  // namespace
