#pragma once
// The host's subcommands register themselves here; main() dispatches on the first argument.
#include <functional>
#include <string>
#include <vector>

namespace host {

struct Command {
  std::string name;
  std::string usage;     // one line: arguments and what the command does
  std::function<int(const std::vector<std::string>& args)> run;   // args after the name
};

// Registration from a static object in each command's file.
struct RegisterCommand {
  explicit RegisterCommand(Command c);
};
const std::vector<Command>& AllCommands();

}  // namespace host
