// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the host's commands need of the per-user root and of the product's own files: checks that
// say clearly what is wrong, and where the engine and the add-in library lie.
#include <filesystem>
#include <string>

#include "dvp/registry.h"

namespace host {

// The per-user root, created when missing; PlatformError when it cannot be created or written.
std::filesystem::path CreateUserRoot();
// PlatformError unless the registry file of `root` (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE)
// can be read.
void CheckRegistryReadable(dvp::reg::HKEY root);
// A registry result code in words ("access denied", "the registry file is damaged", ...).
std::string RegistryCodeText(dvp::reg::LONG code);

// This program's own file.
std::filesystem::path HostProgram();
// The engine to install: $DORVANE_ENGINE, else the installed one beside the add-in library
// (<prefix>/lib/dorvane-rori/dorvane), else engine/dorvane of the build tree.
std::filesystem::path EngineProgram();
// The add-in library: $DORVANE_ADDIN, else <prefix>/lib/dorvane-rori/Dorvane2004P.so, else
// addin/Dorvane2004P.so of the build tree.
std::filesystem::path AddinLibrary();

}  // namespace host
