// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/Dorvane.h"

#include <algorithm>
#include <cctype>

#include "core/Process.h"
#include "dvp/error.h"
#include "dvp/ui.h"
#include "uninstall/UninstallMod.h"

namespace dv {

namespace {
// Counts Dorvane objects from construction to destruction; DllCanUnloadNow reads it through
// LiveObjects, so the library is only reported unloadable at zero.
std::atomic<long> g_liveObjects{0};

// Compares names with case ignored: lengths must match, then each byte is folded with tolower,
// cast to unsigned char first because a negative char passed to tolower is undefined.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

Dorvane::Dorvane() { ++g_liveObjects; }
Dorvane::~Dorvane() { --g_liveObjects; }
long Dorvane::LiveObjects() { return g_liveObjects.load(); }

std::int32_t Dorvane::RunProcess() {
  Process();
  return 0;
}

std::int32_t Dorvane::StopDorvane() {
  std::int32_t result = Uninstall();
  if (result == 0)
    dvp::ui::MsgBox("Dorvane uninstalled", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Uninstall Dorvane");
  return result;
}

// The name is resolved before the arguments are checked, so an unknown name gives the
// no-such-member error even with arguments; "runprocess" matches RunProcess, and any argument at
// all gives error 450.
dvp::Value Dorvane::Invoke(const std::string& name, const std::vector<dvp::Value>& args) {
  std::int32_t (Dorvane::*method)() = nullptr;
  if (SameName(name, "RunProcess")) method = &Dorvane::RunProcess;
  else if (SameName(name, "StopDorvane")) method = &Dorvane::StopDorvane;
  if (!method)
    throw dvp::PlatformError("Object doesn't support this property or method", dvp::errnum::kNoSuchMember);
  if (!args.empty())
    throw dvp::PlatformError("Wrong number of arguments or invalid property assignment", 450);
  return dvp::Value(static_cast<int>((this->*method)()));
}

}  // namespace dv
