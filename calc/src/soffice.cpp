// SPDX-License-Identifier: GPL-3.0-or-later
// Starting a Calc that listens on a pipe, and stopping it again.
#include "dvcalc/soffice.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <vector>

#include "dvcalc/calc_app.h"
#include "dvp/error.h"

namespace dvcalc {

namespace {

// A folder as a file URL (the office takes its profile as one).
std::string FileUrl(const std::string& path) {
  std::string url = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') url += static_cast<char>(c);
    else {
      const char* hex = "0123456789ABCDEF";
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

constexpr int kRestart = 81;   // the office's exit code for "start me again"

// Whether the process has ended (collected when it is our child).
bool Exited(pid_t pid, int* status = nullptr) {
  int st = 0;
  pid_t r = ::waitpid(pid, &st, WNOHANG);
  if (r == pid && status) *status = st;
  if (r < 0 && errno == ECHILD) return ::kill(pid, 0) != 0 && errno == ESRCH;   // not ours
  return r == pid;
}

}  // namespace

std::string OfficeProgram() {
  const char* env = std::getenv("DORVANE_SOFFICE");
  return env && *env ? env : std::string(DV_LO_PROGRAM) + "/soffice.bin";
}

pid_t StartCalc(const CalcStart& how, std::chrono::milliseconds wait) {
  const std::string program = OfficeProgram();
  std::vector<std::string> args = {program, "--accept=pipe,name=" + how.pipe + ";urp;", "--norestore",
                                   "--nologo", "--nodefault", "--nofirststartwizard", "--nolockcheck"};
  if (how.headless) {
    args.push_back("--headless");
    args.push_back("--invisible");
  }
  if (!how.profile.empty()) args.push_back("-env:UserInstallation=" + FileUrl(how.profile));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  auto spawn = [&] {
    const pid_t parent = ::getpid();
    pid_t pid = ::fork();
    if (pid < 0) throw dvp::PlatformError("Cannot start Calc (" + program + "): fork failed");
    if (pid == 0) {
      // Nothing of ours is left open in it: a pipe a caller reads to its end would never end.
      int null = ::open("/dev/null", O_RDWR);
      if (null >= 0) {
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        if (!how.stopWithUs) ::dup2(null, STDERR_FILENO);
      }
      if (how.stopWithUs) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
      } else {
        ::setsid();   // it outlives us, apart from our terminal
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    return pid;
  };
  pid_t pid = spawn();
  int restarts = 0;

  const auto until = std::chrono::steady_clock::now() + wait;
  std::string last = "it did not answer";
  bool handedOver = false;
  while (std::chrono::steady_clock::now() < until) {
    int status = 0;
    if (!handedOver && Exited(pid, &status)) {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      // The first start on a new profile ends asking to be started again (as its launcher would).
      if (code == kRestart && restarts++ < 3) {
        pid = spawn();
        continue;
      }
      // An office already running on the same profile takes the request over and starts
      // listening itself; the new process just ends.
      if (code != 0)
        throw dvp::PlatformError("Calc (" + program + ") ended before it listened on pipe '" + how.pipe +
                                 "' (exit status " + std::to_string(code) + ")");
      handedOver = true;
    }
    try {
      CalcApplication::Connect(how.pipe, std::string(), std::chrono::seconds(10));
      return handedOver ? 0 : pid;
    } catch (const dvp::PlatformError& e) {
      if (e.description().rfind("Cannot start UNO", 0) == 0) {
        if (!handedOver) StopCalc(pid);
        throw;
      }
      last = e.description();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  if (!handedOver) StopCalc(pid);
  throw dvp::PlatformError("Calc (" + program + ") did not answer on pipe '" + how.pipe + "' within " +
                           std::to_string(wait.count() / 1000) + " s: " + last);
}

void StopCalc(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  ::kill(pid, SIGCONT);   // a stopped process cannot end
  ::kill(pid, SIGTERM);
  const auto until = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < until) {
    if (Exited(pid)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

}  // namespace dvcalc
