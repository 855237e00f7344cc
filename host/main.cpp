// dorvane-rori: stands where the spreadsheet application stands. Each subcommand lives in its
// own file and registers itself in the command table.
#include <algorithm>
#include <exception>
#include <iostream>

#include "commands.h"
#include "dvp/error.h"

namespace host {

static std::vector<Command>& Table() {
  static std::vector<Command> table;
  return table;
}
RegisterCommand::RegisterCommand(Command c) { Table().push_back(std::move(c)); }
const std::vector<Command>& AllCommands() { return Table(); }

}  // namespace host

static void Usage(std::ostream& out) {
  out << "usage: dorvane-rori COMMAND [ARGS...]\n\ncommands:\n";
  auto cmds = host::AllCommands();
  std::sort(cmds.begin(), cmds.end(), [](auto& a, auto& b) { return a.name < b.name; });
  for (const auto& c : cmds) out << "  " << c.name << " " << c.usage << "\n";
}

int main(int argc, char** argv) {
  if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
    Usage(argc < 2 ? std::cerr : std::cout);
    return argc < 2 ? 2 : 0;
  }
  std::string name = argv[1];
  std::vector<std::string> args(argv + 2, argv + argc);
  for (const auto& c : host::AllCommands()) {
    if (c.name != name) continue;
    try {
      return c.run(args);
    } catch (const std::exception& e) {
      // A platform error's description; a sentence for a path the system would not take (too
      // long, a loop of links, no permission on the way).
      std::cerr << "dorvane-rori " << name << ": " << dvp::DescriptionOf(e) << "\n";
      return 1;
    }
  }
  std::cerr << "dorvane-rori: unknown command '" << name << "'\n";
  Usage(std::cerr);
  return 2;
}
