// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A command's arguments, declared once: the same declaration parses the command line, prints the
// command's --help and makes its part of the manual page, so what the program accepts and what
// it says it accepts cannot drift apart.
#include <string>
#include <utility>
#include <vector>

namespace host {

struct OptionSpec {
  std::string name;             // "--drawing"
  std::string value;            // what the value is, "OUT.dxf"; empty for a switch
  std::string help;             // what the option does, in sentences
  bool valueOptional = false;   // "--calc [PIPE]": the next argument, unless it begins with "-"
  std::string shortName = {};   // "-y"
};

struct OperandSpec {
  std::string name;   // "INPUT"
  std::string help;
};

struct CommandHelp {
  std::vector<std::string> synopsis;   // the forms that follow "dorvane-rori NAME"
  std::string summary;                 // one line, for the list of commands
  std::string description;             // paragraphs, separated by blank lines
  std::vector<OperandSpec> operands;
  std::vector<OptionSpec> options;     // --help itself is not listed: every command has it
  std::vector<std::string> examples;   // command lines, "dorvane-rori ..."
};

struct ParsedArgs {
  std::vector<std::pair<std::string, std::string>> options;   // long name and value, as given
  std::vector<std::string> operands;                           // in order
};

// " (see 'dorvane-rori COMMAND --help')", the end of a usage error's line.
inline std::string HelpHint(const std::string& command) {
  return " (see 'dorvane-rori " + command + " --help')";
}

// True when the arguments ask for the command's help: --help or -h before any "--".
inline bool AsksForHelp(const std::vector<std::string>& args) {
  for (const std::string& a : args) {
    if (a == "--") return false;
    if (a == "--help" || a == "-h") return true;
  }
  return false;
}

// Parses `args` against `options`. "--" ends the options: every argument after it is an operand,
// also one that begins with "-" (a file named "-pts.txt"); "-" alone is an operand too.
// "--name=value" is "--name value". False with `error` set when an option is unknown, lacks its
// value or has a value it does not take.
inline bool ParseArgs(const std::vector<std::string>& args, const std::vector<OptionSpec>& options,
                      ParsedArgs& out, std::string& error) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (optionsEnded || a.size() < 2 || a[0] != '-') {
      out.operands.push_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, eq);
    const OptionSpec* known = nullptr;
    for (const OptionSpec& o : options)
      if (o.name == name || (!o.shortName.empty() && o.shortName == name)) known = &o;
    if (!known) {
      error = "unknown option '" + name + "'";
      return false;
    }
    std::string value;
    if (eq != std::string::npos) {
      if (known->value.empty()) {
        error = known->name + " takes no value";
        return false;
      }
      value = a.substr(eq + 1);
    } else if (!known->value.empty()) {
      const bool next = i + 1 < args.size() && args[i + 1] != "--";
      if (known->valueOptional) {
        if (next && !args[i + 1].empty() && args[i + 1][0] != '-') value = args[++i];
      } else if (next) {
        value = args[++i];
      } else {
        error = known->name + " needs a value (" + known->value + ")";
        return false;
      }
    }
    out.options.emplace_back(known->name, value);
  }
  return true;
}

}  // namespace host
