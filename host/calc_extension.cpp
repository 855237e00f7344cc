// SPDX-License-Identifier: GPL-3.0-or-later
// Installing and removing the Calc extension with LibreOffice's unopkg.
#include "calc_extension.h"
#include "calc_extension_package.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <functional>

#include "dvcalc/calc_app.h"
#include "dvcalc/soffice.h"
#include "dvp/error.h"
#include "dvp/product_files.h"
#include "user_root.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs unopkg with `args`; its exit status, and what it printed in `output`.
int Unopkg(const std::string& args, std::string& output) {
  const char* system = "/usr/lib/libreoffice/program/unopkg";
  std::string program = ::access(system, X_OK) == 0 ? system : "unopkg";
  FILE* p = ::popen((Quoted(program) + " " + args + " < /dev/null 2>&1").c_str(), "r");
  if (!p) return -1;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = std::fread(buf.data(), 1, buf.size(), p)) > 0;) output.append(buf.data(), n);
  const int st = ::pclose(p);
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

fs::path Folder(const fs::path& root) { return root / "calc"; }

// unopkg refuses to install for a user when run as root; the office's own extension manager,
// which unopkg uses, does not. It is reached through a Calc on the user's profile: one started
// for the moment (or the user's running Calc, which takes the request over), on a pipe of this
// process's own. False with the reason in `said` when it failed.
bool WithUserCalc(const std::function<void(dvcalc::CalcApplication&)>& work, std::string& said) {
  const std::string pipe = std::string(dvcalc::kDefaultPipe) + "-install-" + std::to_string(::getpid());
  pid_t started = 0;
  try {
    started = dvcalc::StartCalc({pipe, "", true, true});
    auto calc = dvcalc::CalcApplication::Connect(pipe, std::string());
    work(*calc);
    calc->Disconnect();
  } catch (const dvp::PlatformError& e) {
    said = e.description();
  }
  dvcalc::StopCalc(started);
  return said.empty();
}

}  // namespace

fs::path CalcExtensionPackage() { return dvp::product::FilePath(dvp::product::File::CalcExtension); }

bool InstallCalcExtension(const fs::path& root, const fs::path& hostProgram, std::ostream& out, std::ostream& err) {
  const fs::path package = CalcExtensionPackage();
  std::error_code ec;
  if (!fs::is_regular_file(package, ec)) {
    err << "dorvane-rori install: the Calc extension was not found at " << package.string()
        << " (build the target 'dv_calc_extension', or set DORVANE_CALC_EXTENSION)\n";
    return false;
  }
  // The start script the menu's macro runs: this program, this per-user folder, the product's pipe.
  const fs::path folder = Folder(root), script = folder / "start-dorvane-rori";
  fs::create_directories(folder, ec);
  {
    std::ofstream s(script, std::ios::trunc);
    s << "#!/bin/sh\n# Written by \"dorvane-rori install --calc\": Calc's menu entry \"Dorvane Rori\" runs it.\n"
      << "DORVANE_HOME=" << Quoted(root.string()) << " exec " << Quoted(hostProgram.string()) << " run --calc "
      << dvcalc::kDefaultPipe << " \"$@\"\n";
    if (!s.flush()) {
      err << "dorvane-rori install: cannot write " << script.string() << "\n";
      return false;
    }
  }
  fs::permissions(script, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec, ec);
  fs::copy_file(package, folder / package.filename(), fs::copy_options::overwrite_existing, ec);
  const fs::path installed = folder / package.filename();
  // The copy that goes into Calc names this installation's start script itself.
  try {
    RecordStartScript(installed, script.string());
  } catch (const dvp::PlatformError& e) {
    err << "dorvane-rori install: " << e.description() << "\n";
    return false;
  }

  std::string said;
  const bool added = ::geteuid() == 0
                         ? WithUserCalc([&](dvcalc::CalcApplication& calc) { calc.AddUserExtension(installed.string()); }, said)
                         : Unopkg("add --force " + Quoted(installed.string()), said) == 0;
  if (!added) {
    err << "dorvane-rori install: unopkg could not add the Calc extension " << package.string() << ": " << said << "\n";
    return false;
  }
  out << "Calc extension: " << kCalcExtensionId << " added (menu \"Dorvane Rori\"; it runs " << script.string()
      << ")\n";
  return true;
}

bool RemoveCalcExtension(const fs::path& root, std::ostream& out) {
  const fs::path folder = Folder(root);
  std::error_code ec;
  if (!fs::exists(folder / "start-dorvane-rori", ec)) return true;
  std::string said;
  const bool removed =
      ::geteuid() == 0
          ? WithUserCalc([&](dvcalc::CalcApplication& calc) { calc.RemoveUserExtension(kCalcExtensionId); }, said)
          : Unopkg(std::string("remove ") + kCalcExtensionId, said) == 0;
  if (!removed) {
    out << "Calc extension: unopkg could not remove " << kCalcExtensionId << ": " << said << "\n";
    return false;
  }
  fs::remove_all(folder, ec);
  out << "Calc extension: " << kCalcExtensionId << " removed\n";
  return true;
}

}  // namespace host
