// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The built program as the help tests run it, and what its --help says: the commands and each
// command's options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"

namespace dvtest {

inline std::filesystem::path HostProgram() {
  const char* bin = std::getenv("DV_BINARY_DIR");
  return std::filesystem::path(bin ? bin : ".") / "host" / "dorvane-rori";
}

// Runs the program with `args` (a shell fragment) in `dir`; stdout, and stderr when `both`.
inline CommandResult Host(const std::string& args, const std::string& env = "", bool both = true,
                          const std::filesystem::path& dir = std::filesystem::temp_directory_path()) {
  return RunCommand("cd '" + dir.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY " + env + " '" +
                    HostProgram().string() + "' " + args + (both ? " 2>&1" : " 2>/dev/null") + " </dev/null");
}

// The lines of the section that starts with the line `heading` and ends at a blank line.
inline std::vector<std::string> Section(const std::string& text, const std::string& heading) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (inside && line.empty()) break;
    if (inside) lines.push_back(line);
    if (line == heading) inside = true;
  }
  return lines;
}

// The commands that `dorvane-rori --help` lists.
inline std::vector<std::string> Commands() {
  std::vector<std::string> names;
  for (const std::string& line : Section(Host("--help", "", false).out, "Commands:"))
    if (line.size() > 2 && line[2] != ' ') names.push_back(line.substr(2, line.find(' ', 2) - 2));
  return names;
}

// The option names a command's --help lists ("--drawing", "-y", "--help", ...).
inline std::set<std::string> Options(const std::string& command) {
  std::set<std::string> names;
  for (const std::string& line : Section(Host(command + " --help", "", false).out, "Options:")) {
    if (line.rfind("  -", 0) != 0) continue;
    const std::string head = line.substr(2, line.find("  ", 2) - 2);
    std::istringstream words(head);
    for (std::string w; words >> w;) {
      if (!w.empty() && w.back() == ',') w.pop_back();
      if (w.size() > 1 && w[0] == '-') names.insert(w);
    }
  }
  return names;
}

}  // namespace dvtest
