// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a shell command for a test and collects what it printed and its exit status.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace dvtest {

struct CommandResult {
  int status = -1;     // exit status, -1 when the command could not run or was killed
  std::string out;     // standard output (add 2>&1 to the command for standard error too)
};

inline CommandResult RunCommand(const std::string& cmd) {
  CommandResult r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  const int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

}  // namespace dvtest
