// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori install: prepares the per-user root as the product's installer would. The
// registry keys the add-in expects, the installation folder and the engine in it; settings a
// user already has are kept, so running it again is harmless.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "calc_extension.h"
#include "commands.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/safe_save.h"
#include "dvp/registry.h"
#include "first_use.h"
#include "install_steps.h"
#include "user_root.h"

namespace {

namespace stdfs = std::filesystem;
using namespace dvp::reg;

constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kProductKey = "Software\\Tarnwell\\Dorvane";
constexpr const char* kOptionsKey = "Software\\Tarnwell\\Dorvane\\Options";
constexpr const char* kProgramFiles = "C:\\Program Files";
// Used only when ProgramFilesDir is empty or holds nothing but separators; it stays lower case
// while the normal path keeps the value's own case.
constexpr const char* kFallbackFolder = "c:\\program files\\Dorvane";

std::string RootName(HKEY root) {
  return root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Opens the key, or creates it when absent, and hands the open handle to the caller, who must
// close it; a failure raises a PlatformError naming the full key path and the registry code.
HKEY CreateKey(HKEY root, const char* path) {
  HKEY key = 0;
  LONG rc = RegCreateKeyExA(root, path, &key);
  if (rc != ERROR_SUCCESS)
    throw dvp::PlatformError("Cannot create the registry key " + RootName(root) + "\\" + path +
                             ": " + host::RegistryCodeText(rc));
  return key;
}

// The text of a REG_SZ value, or nothing.
std::optional<std::string> TextValue(HKEY key, const char* name) {
  // The first query passes no buffer and only learns the type and size; a missing value or any
  // type other than REG_SZ yields nothing. The key is left open for the caller.
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  std::string buf(size, '\0');
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buf.data()),
                       &size) != ERROR_SUCCESS)
    return std::nullopt;
  while (!buf.empty() && buf.back() == '\0') buf.pop_back();
  return buf;
}

// "ProgramFilesDir", set to the system's folder unless the machine already has one.
std::string ProgramFilesDir(std::ostream& out) {
  HKEY key = CreateKey(HKEY_LOCAL_MACHINE, kWindowsKey);
  std::optional<std::string> dir = TextValue(key, "ProgramFilesDir");
  if (!dir) {
    // The string is written only when no REG_SZ value exists yet; an existing value, whatever its
    // text, is kept and returned.
    std::string data = kProgramFiles;
    LONG rc = RegSetValueExA(key, "ProgramFilesDir", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(data.c_str()),
                             static_cast<DWORD>(data.size() + 1));
    // The key is closed before a write error is thrown, so the handle does not leak on that path.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS)
      throw dvp::PlatformError(std::string("Cannot write ProgramFilesDir under HKEY_LOCAL_MACHINE\\") +
                               kWindowsKey + ": " + host::RegistryCodeText(rc));
    dir = data;
  } else {
    RegCloseKey(key);
  }
  out << "registry: HKEY_LOCAL_MACHINE\\" << kWindowsKey << " ProgramFilesDir = " << *dir << "\n";
  return *dir;
}

// The installation folder as the add-in will find it: ProgramFilesDir + "\Dorvane".
std::string InstallFolderOf(const std::string& programFilesDir) {
  std::string folder = programFilesDir;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  return folder.empty() ? kFallbackFolder : folder + "\\Dorvane";
}

// Copies the engine as "dorvane.exe" with the safe save (a new file renamed into place), so that
// a run of the engine that is still going on keeps its own copy.
bool InstallEngine(const stdfs::path& installDir, std::ostream& out) {
  stdfs::path engine = host::EngineProgram();
  std::error_code ec;
  if (!stdfs::is_regular_file(engine, ec)) {
    out << "engine: NOT INSTALLED: the triangulation program was not found at " << engine.string()
        << " (build the target 'dorvane', or set DORVANE_ENGINE to the program); everything "
           "else is installed\n";
    // A missing engine is reported and returns false instead of throwing, so the rest of the
    // installation still runs; the caller then skips marking the root as prepared.
    return false;
  }
  stdfs::path target = installDir / "dorvane.exe";
  dvp::fs::SaveOptions program;
  program.what = "the engine";
  // The copy is given the executable mode 0755.
  program.mode = 0755;
  dvp::fs::SaveFileWith(target, [&](const stdfs::path& temp) {
    stdfs::copy_file(engine, temp, stdfs::copy_options::overwrite_existing, ec);
    // A failed copy raises a PlatformError from inside the save callback.
    if (ec) throw dvp::PlatformError("Cannot copy the engine " + engine.string() + ": " + ec.message());
  }, program);
  out << "engine: " << engine.string() << " -> " << target.string() << "\n";
  return true;
}

}  // namespace

namespace host {

// Runs in a fixed order: the per-user root, the registry keys, the installation folder, the
// engine, the listed install steps, then the optional Calc extension. Errors in the stages before
// the steps are not caught here and reach the caller. A failing step is reported with its name,
// and the remaining steps still run.
int InstallUserRoot(bool calc, const std::string& command, std::ostream& out, std::ostream& err) {
  stdfs::path root = host::CreateUserRoot();
  out << "per-user folder: " << root.string() << "\n";

  std::string programFiles = ProgramFilesDir(out);
  // Creating the key and closing it at once only makes sure the key exists; nothing is written to
  // it.
  RegCloseKey(CreateKey(HKEY_LOCAL_MACHINE, kProductKey));
  out << "registry: HKEY_LOCAL_MACHINE\\" << kProductKey << "\n";
  // Values already under the key are not touched.
  RegCloseKey(CreateKey(HKEY_CURRENT_USER, kOptionsKey));   // existing settings stay as they are
  out << "registry: HKEY_CURRENT_USER\\" << kOptionsKey << "\n";

  std::string installFolder = InstallFolderOf(programFiles);
  stdfs::path installDir = dvp::fs::NativePath(installFolder);
  std::error_code ec;
  // A folder that already exists is not an error, so running this again succeeds.
  stdfs::create_directories(installDir, ec);
  if (ec)
    throw dvp::PlatformError("Cannot create the installation folder " + installDir.string() +
                             ": " + ec.message());
  out << "installation folder: " << installFolder << " = " << installDir.string() << "\n";
  const bool engine = InstallEngine(installDir, out);

  host::InstallContext context{root, installFolder, installDir, host::HostProgram(), out};
  int status = 0;
  // Each step is caught on its own, so one failure sets the status to 1 without stopping the later
  // steps.
  for (const auto& [name, step] : host::InstallSteps()) {
    try {
      step(context);
    } catch (const dvp::PlatformError& e) {
      err << "dorvane-rori " << command << ": " << name << ": " << e.description() << "\n";
      status = 1;
    } catch (const std::exception& e) {
      err << "dorvane-rori " << command << ": " << name << ": " << e.what() << "\n";
      status = 1;
    }
  }
  if (calc && !host::InstallCalcExtension(root, host::HostProgram(), out, err)) status = 1;
  // The root is marked prepared only when every step and the Calc extension succeeded and the
  // engine was copied.
  if (status == 0 && engine) host::MarkPrepared(root);
  out << (status == 0 ? "installed\n" : "installed with errors (see above)\n");
  return status;
}

}  // namespace host

namespace {

// The only option declared is --calc, so Install treats any parsed option as a request for the
// Calc extension.
const std::vector<host::OptionSpec>& Options() {
  static const std::vector<host::OptionSpec> options{
      {"--calc", "", "also add the menu \"Dorvane Rori\" to LibreOffice Calc (the Calc extension)"},
  };
  return options;
}

int Install(const std::vector<std::string>& args) {
  host::ParsedArgs parsed;
  if (!host::ParseOptionsOnly("install", args, Options(), parsed)) return 2;
  return host::InstallUserRoot(!parsed.options.empty(), "install", std::cout, std::cerr);
}

const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {"[--calc]"},
      "prepare the per-user folder again, or repair it (your settings are kept)",
      "Does what the product's installer does, in the per-user folder: the registry keys the add-in expects, "
      "the installation folder C:\\Program Files\\Dorvane with the triangulation program in it, the "
      "registration of the add-in library, and the desktop entry. The commands that need the per-user folder "
      "prepare it by themselves when it is new; run install to repair it, or after setting DORVANE_HOME.",
      {},
      Options(),
      {"dorvane-rori install --calc"}};
  return help;
}

host::RegisterCommand reg({"install", Help(), Install});

}  // namespace
