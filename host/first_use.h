// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The per-user folder is prepared when a command first needs it: no separate install step after
// the package is installed. A mark in the folder names the program and version that prepared it;
// a folder without one, or prepared by another program or version (an upgrade), is prepared
// again as `install` would, which keeps the user's settings.
#include <filesystem>
#include <ostream>
#include <string>

namespace host {

// What `install` does (with --calc: the Calc extension too); the exit status. One line per thing
// done on `out`, failures as "dorvane-rori COMMAND: ..." on `err`. Marks the folder prepared when
// everything was installed.
int InstallUserRoot(bool calc, const std::string& command, std::ostream& out, std::ostream& err);

// Prepares the per-user folder unless this program and version prepared it. Says so in one line
// on stderr, with the install's lines when something could not be installed. PlatformError when
// the folder cannot be created.
void PrepareOnFirstUse(const std::string& command);

// Marks `root` as prepared by this program; forgets the mark (after an uninstall).
void MarkPrepared(const std::filesystem::path& root);
void ForgetPrepared(const std::filesystem::path& root);

}  // namespace host
