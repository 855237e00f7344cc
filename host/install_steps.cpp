// SPDX-License-Identifier: GPL-3.0-or-later
// The table of further install steps.
#include "install_steps.h"

#include <algorithm>

namespace host {

// Function-local, so the table exists before any other file's static registrar adds to it.
static std::vector<std::pair<std::string, InstallStep>>& Steps() {
  static std::vector<std::pair<std::string, InstallStep>> steps;
  return steps;
}

RegisterInstallStep::RegisterInstallStep(std::string name, InstallStep step) {
  Steps().emplace_back(std::move(name), std::move(step));
}

std::vector<std::pair<std::string, InstallStep>> InstallSteps() {
  // Sorts a copy, so the table itself is untouched; stable_sort keeps steps with equal names in
  // their registration order.
  auto steps = Steps();
  std::stable_sort(steps.begin(), steps.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  return steps;
}

}  // namespace host
