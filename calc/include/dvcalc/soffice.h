// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starting and stopping a Calc that listens on a named pipe, for the host (when no Calc runs)
// and for tests and benchmarks (a headless Calc with a private profile).
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

namespace dvcalc {

class CalcApplication;

struct CalcStart {
  std::string pipe;
  std::string profile;            // a private user profile folder; empty: the user's own
  bool headless = true;           // no windows at all (also what a machine without display needs)
  bool stopWithUs = false;        // killed when the starting process ends (tests, benchmarks)
};

// The office program: $DORVANE_SOFFICE when set, else LibreOffice's soffice.bin.
std::string OfficeProgram();

// Starts Calc as described and waits until it answers on the pipe (at most `wait`). Returns
// its process id, or 0 when a Calc already running on the same profile took the request over
// (and listens now); PlatformError (naming the program and the pipe) when it cannot be started or
// does not answer in time (the process is then stopped).
pid_t StartCalc(const CalcStart& how, std::chrono::milliseconds wait = std::chrono::seconds(90));

// Stops a Calc this process started, by its process id: asks it to end, kills it when it has not
// ended after `grace`, and collects it.
void StopCalc(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(5));

}  // namespace dvcalc
