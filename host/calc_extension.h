// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The Calc extension (an .oxt built with the project: the menu "Dorvane Rori" and its macro):
// `install --calc` adds it to the user's Calc with unopkg and writes the start script the macro
// runs; the uninstall removes both again.
#include <filesystem>
#include <ostream>

namespace host {

inline constexpr const char* kCalcExtensionId = "org.tarnwell.dorvane-rori";

// The extension to install: $DORVANE_CALC_EXTENSION, else the installed one
// (<prefix>/share/dorvane-rori/dorvane-rori.oxt), else calc/dorvane-rori.oxt of the build tree.
std::filesystem::path CalcExtensionPackage();

// Installs the extension for the user (their Calc profile) and writes <root>/calc/start-dorvane-rori,
// which runs `run --calc` with this per-user folder. One line each on `out`; false with the
// reason on `err` when a step failed.
bool InstallCalcExtension(const std::filesystem::path& root, const std::filesystem::path& hostProgram,
                          std::ostream& out, std::ostream& err);

// Removes the extension and the start script when `install --calc` put them there (one line on
// `out`; nothing otherwise). False when unopkg could not remove it (said on `out`).
bool RemoveCalcExtension(const std::filesystem::path& root, std::ostream& out);

}  // namespace host
