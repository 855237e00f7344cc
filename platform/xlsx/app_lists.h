// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's add-ins list and command-bar controls, kept as text files in its folder.
#include <string>
#include <vector>

namespace dvp::xl {

struct AddInEntry {
  std::string name;
  bool installed = false;
};
struct MenuEntry {
  int commandBar = 1;
  std::string caption;
};

// Missing files give empty lists; unreadable ones fail with PlatformError. Saving replaces the
// file safely.
std::vector<AddInEntry> LoadAddIns(const std::string& folder);
void SaveAddIns(const std::string& folder, const std::vector<AddInEntry>& list);
std::vector<MenuEntry> LoadMenus(const std::string& folder);
void SaveMenus(const std::string& folder, const std::vector<MenuEntry>& list);

}  // namespace dvp::xl
