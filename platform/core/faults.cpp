// SPDX-License-Identifier: GPL-3.0-or-later
// Fault injection: a table of armed members, checked by every service member before it acts.
// Nothing is armed in normal runs, so Check costs one relaxed atomic load there.
#include "dvp/faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

#include "dvp/error.h"

namespace dvp::faults {
namespace {

struct Fault {
  std::string description;
  int countdown;   // calls left until the fault fires (1 = the next one)
  bool sticky;
};

std::mutex g_mutex;
std::map<std::string, Fault, std::less<>> g_faults;
std::atomic<bool> g_armed{false};

// The error number that goes with a description the system also uses; others are
// reported as automation errors.
int NumberOf(const std::string& description) {
  static const std::map<std::string, int, std::less<>> known = {
      {"File not found", errnum::kFileNotFound},
      {"Path not found", errnum::kPathNotFound},
      {"Permission denied", errnum::kPermissionDenied},
      {"ActiveX component can't create object", errnum::kCannotCreateObject},
      {"Object doesn't support this property or method", errnum::kNoSuchMember},
      {"Overflow", errnum::kOverflow},
      {"Type mismatch", errnum::kTypeMismatch},
      {"Invalid procedure call or argument", errnum::kInvalidCall},
      {"Object required", errnum::kObjectRequired},
  };
  auto it = known.find(description);
  return it == known.end() ? errnum::kAutomation : it->second;
}

}  // namespace

void Arm(const std::string& member, const std::string& description, int nth, bool sticky) {
  std::lock_guard lock(g_mutex);
  g_faults[member] = Fault{description, nth < 1 ? 1 : nth, sticky};
  g_armed.store(true, std::memory_order_relaxed);
}

void ClearAll() {
  std::lock_guard lock(g_mutex);
  g_faults.clear();
  g_armed.store(false, std::memory_order_relaxed);
}

void Check(const char* member) {
  if (!g_armed.load(std::memory_order_relaxed)) return;
  std::string description;
  {
    std::lock_guard lock(g_mutex);
    auto it = g_faults.find(std::string_view(member));
    if (it == g_faults.end()) return;
    Fault& f = it->second;
    if (f.countdown > 1) {
      --f.countdown;
      return;
    }
    description = f.description;
    if (!f.sticky) {
      g_faults.erase(it);
      if (g_faults.empty()) g_armed.store(false, std::memory_order_relaxed);
    }
  }
  throw PlatformError(description, NumberOf(description));
}

}  // namespace dvp::faults
