// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The desktop entry "Dorvane Rori" that install adds to the user's applications menu (with the
// logo as its icon) and uninstall removes. With $DORVANE_HOME set, everything stays in that one
// folder, the entry in its applications/ folder; otherwise it goes to $XDG_DATA_HOME/applications,
// else ~/.local/share/applications. The icon lies in the per-user folder.
#include <filesystem>
#include <ostream>

namespace host {

std::filesystem::path DesktopEntryPath();
// Removes the entry and its icon; says so on `out`. Nothing to remove is no error.
void RemoveDesktopEntry(std::ostream& out);

}  // namespace host
