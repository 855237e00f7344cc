// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CreateObject for the host: finds the class registered under a programmatic identifier in the
// registry (HKEY_CURRENT_USER\Software\Classes: ProgID -> CLSID -> InprocServer32), loads that
// library, and creates the object through the library's class object. The library stays loaded
// for the rest of the process, so its module-wide state survives from one call to the next.
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "dvp/objects.h"

namespace host {

struct Registration {
  std::string clsid;
  std::string library;   // path of the in-process server
};

// The registration of `progId`; PlatformError 429 when it is missing or incomplete.
Registration FindRegistration(const std::string& progId);

// A new object of the class; PlatformError ("ActiveX component can't create object", 429) when
// the class is not registered, its library cannot be loaded or it refuses to create the object.
// `detail`, when given, receives what exactly went wrong.
std::shared_ptr<dvp::Dispatch> CreateObject(const std::string& progId, std::string* detail = nullptr);

// The add-in's automation object, created by its programmatic identifier as the spreadsheet side
// does. When that fails, says why on `err` as "dorvane-rori COMMAND: ..." and gives null.
inline constexpr const char* kAddinProgId = "Dorvane2004P.Dorvane";
std::shared_ptr<dvp::Dispatch> CreateAddin(const std::string& command, std::ostream& err);

// Calls `method` by name as an automation client does. An error that leaves the object is
// reported on `out` the way the client reports it ("[error] Run-time error N: description") and
// gives false.
bool CallMethod(dvp::Dispatch& object, const std::string& method, std::ostream& out,
                dvp::Value* result = nullptr);

// Loads a server library and calls its DllRegisterServer / DllUnregisterServer.
void RegisterServer(const std::filesystem::path& library);
void UnregisterServer(const std::filesystem::path& library);

}  // namespace host
