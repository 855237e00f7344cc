// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Further steps of "dorvane-rori install", registered from their own files so that the install
// command need not know them (for example the registration of the add-in library). They run
// after the built-in steps (per-user folder, registry keys, installation folder, engine), in
// the order of their names, every time the command runs: a step must be harmless when repeated.
//
//   static host::RegisterInstallStep reg("register library", [](const host::InstallContext& c) {
//     c.out << "...\n";   // what was done
//     // throw dvp::PlatformError("what went wrong") on failure
//   });
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct InstallContext {
  std::filesystem::path root;         // the per-user root (exists and is writable)
  std::string installFolder;          // as the add-in sees it: "C:\Program Files\Dorvane"
  std::filesystem::path installDir;   // where it lies on disk (exists)
  std::filesystem::path hostProgram;  // this program (/proc/self/exe)
  std::ostream& out;                  // one line per thing done, for the user
};

using InstallStep = std::function<void(const InstallContext&)>;

struct RegisterInstallStep {
  RegisterInstallStep(std::string name, InstallStep step);
};
// Registered steps, in the order of their names.
std::vector<std::pair<std::string, InstallStep>> InstallSteps();

}  // namespace host
