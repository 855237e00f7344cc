// Test-local stand-ins for platform services implemented elsewhere in the tree (fault
// injection and path mapping), so that this suite links on its own. Delete this file once
// platform/core provides dvp::faults and dvp::fs::NativePath.
#include <map>
#include <string>

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/files.h"

namespace dvp::faults {
namespace {
struct Armed {
  std::string description;
  int nth;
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
  if (--it->second.nth > 0) return;
  std::string d = it->second.description;
  if (!it->second.sticky) Table().erase(it);
  throw PlatformError(d);
}
}  // namespace dvp::faults

namespace dvp::fs {
std::filesystem::path NativePath(const std::string& path) { return path; }
}  // namespace dvp::fs
