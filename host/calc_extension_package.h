// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The extension package as installed for one per-user folder: the start script's path written
// into the menu's macro, so that Calc finds the installation whatever its own environment.
#include <filesystem>
#include <string>

namespace host {

// The marker in the macro's module that the install replaces with the start script's path.
inline constexpr const char* kStartScriptMarker = "@DORVANE_START_SCRIPT@";
inline constexpr const char* kMacroModule = "DorvaneRori/Launch.xba";

// Writes `startScript` into the macro module of the package `oxt` (a copy of the built package,
// changed in place). A package without the marker is left as it is. PlatformError naming the
// package and the reason when it cannot be read or written.
void RecordStartScript(const std::filesystem::path& oxt, const std::string& startScript);

// The text that stands for `path` in the module: a Basic string's content (quotes doubled) in
// XML (markup characters escaped).
std::string MacroStringText(const std::string& path);

}  // namespace host
