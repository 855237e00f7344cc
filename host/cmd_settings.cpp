// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori settings: the settings as the add-in loads them at the start of a run, and
// the installation folder as the add-in sees it and where it lies on disk. The add-in library
// itself reads them (it is loaded, never linked), so what is printed is what a run would use.
#include <dlfcn.h>

#include <filesystem>
#include <iostream>

#include "commands.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/registry.h"
#include "user_root.h"

namespace {

namespace stdfs = std::filesystem;

using ReportFn = const char* (*)();

int Settings(const std::vector<std::string>& args) {
  host::ParsedArgs parsed;
  if (!host::ParseCommandArgs("settings", args, {}, parsed)) return 2;
  if (!parsed.operands.empty()) {
    std::cerr << "dorvane-rori settings: takes no arguments" << host::HelpHint("settings") << "\n";
    return 2;
  }
  stdfs::path root = dvp::fs::ExistingUserRoot();
  host::CheckRegistryReadable(dvp::reg::HKEY_CURRENT_USER);
  host::CheckRegistryReadable(dvp::reg::HKEY_LOCAL_MACHINE);

  stdfs::path library = host::AddinLibrary();
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw dvp::PlatformError("The add-in library " + library.string() + " cannot be loaded: " +
                             (why ? why : "unknown reason") +
                             " (build the target 'Dorvane2004P', or set DORVANE_ADDIN)");
  }
  auto report = reinterpret_cast<ReportFn>(::dlsym(handle, "DorvaneSettingsReport"));
  auto folder = reinterpret_cast<ReportFn>(::dlsym(handle, "DorvaneInstallFolder"));
  if (!report || !folder)
    throw dvp::PlatformError("The add-in library " + library.string() +
                             " does not offer its settings report");

  std::cout << "per-user folder: " << root.string() << "\n";
  dvp::reg::HKEY key = 0;
  if (dvp::reg::RegOpenKeyExA(dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options",
                              0, dvp::reg::KEY_READ, &key) == dvp::reg::ERROR_SUCCESS) {
    dvp::reg::RegCloseKey(key);
  } else {
    std::cout << "note: the key HKEY_CURRENT_USER\\Software\\Tarnwell\\Dorvane\\Options does not "
                 "exist, so the add-in uses its defaults and cannot save settings (run "
                 "'dorvane-rori install')\n";
  }
  std::cout << report();
  stdfs::path native = dvp::fs::NativePath(folder());
  std::error_code ec;
  std::cout << "InstallFolder on disk = " << native.string()
            << (stdfs::is_directory(native, ec) ? "" : " (missing: run 'dorvane-rori install')")
            << "\n";
  // The library stays loaded until the program ends, as the spreadsheet keeps its add-ins.
  return 0;
}

const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {""},
      "show the settings (the eleven and the terrain surface's) and the installation folder as the add-in "
      "reads them",
      "Loads the add-in library and prints the settings exactly as the add-in reads them at the start of a "
      "run, defaults included, then the installation folder as the add-in sees it and where it lies on disk.",
      {},
      {},
      {"dorvane-rori settings"}};
  return help;
}

host::RegisterCommand reg({"settings", Help(), Settings});

}  // namespace
