// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-in for the fault switchboard, linked only while dvplatform lacks its own.
#include <map>
#include <string>

#include "dvp/error.h"
#include "dvp/faults.h"

namespace dvp::faults {

namespace {
struct Armed {
  std::string description;
  int countdown;
  bool sticky;
};
std::map<std::string, Armed>& Table() {
  static std::map<std::string, Armed> t;
  return t;
}
}  // namespace

void Arm(const std::string& member, const std::string& description, int nth, bool sticky) {
  Table()[member] = {description, nth, sticky};
}

void ClearAll() { Table().clear(); }

void Check(const char* member) {
  auto it = Table().find(member);
  if (it == Table().end()) return;
  if (--it->second.countdown > 0) return;
  std::string d = it->second.description;
  if (!it->second.sticky) Table().erase(it);
  throw PlatformError(d);
}

}  // namespace dvp::faults
