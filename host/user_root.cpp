// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the per-user root and the locations of the engine and the add-in library.
#include "user_root.h"

#include <unistd.h>


#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/product_files.h"

namespace host {
namespace stdfs = std::filesystem;

stdfs::path CreateUserRoot() {
  stdfs::path root = dvp::fs::UserRoot();
  std::error_code ec;
  stdfs::create_directories(root, ec);
  // The is_directory test also refuses a path that exists but is not a folder when no error code
  // was set; the message then says a file of that name is there.
  if (ec || !stdfs::is_directory(root))
    throw dvp::PlatformError("The per-user folder " + root.string() + " cannot be created: " +
                             (ec ? ec.message() : std::string("a file of that name exists")));
  // access checks reading, writing and entering the folder, so a folder that exists but cannot be
  // used is refused here rather than at its first use.
  if (::access(root.c_str(), R_OK | W_OK | X_OK) != 0)
    throw dvp::PlatformError("The per-user folder " + root.string() +
                             " cannot be written: Permission denied");
  return root;
}

std::string RegistryCodeText(dvp::reg::LONG code) {
  switch (code) {
    case dvp::reg::ERROR_FILE_NOT_FOUND: return "not found";
    case dvp::reg::ERROR_ACCESS_DENIED: return "access denied";
    case dvp::reg::ERROR_REGISTRY_CORRUPT: return "the registry file is damaged";
    case dvp::reg::ERROR_REGISTRY_IO_FAILED: return "the registry file cannot be read or written";
    // Codes without words come out as their number, e.g. 1234 gives "error 1234".
    default: return "error " + std::to_string(code);
  }
}

void CheckRegistryReadable(dvp::reg::HKEY root) {
  using namespace dvp::reg;
  // Any root other than HKEY_LOCAL_MACHINE is named HKEY_CURRENT_USER, in the file name as well.
  const char* name = root == HKEY_LOCAL_MACHINE ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
  HKEY key = 0;
  // The test opens the root itself (no subkey) for reading; a key opened this way is closed at
  // once.
  LONG rc = RegOpenKeyExA(root, nullptr, 0, KEY_READ, &key);
  if (rc == ERROR_SUCCESS) {
    RegCloseKey(key);
    return;
  }
  stdfs::path file = dvp::fs::UserRoot() / "registry" / (std::string(name) + ".reg");
  throw dvp::PlatformError("The registry file " + file.string() + " cannot be read: " +
                           RegistryCodeText(rc));
}

stdfs::path HostProgram() {
  std::error_code ec;
  stdfs::path self = stdfs::read_symlink("/proc/self/exe", ec);
  // When /proc/self/exe cannot be read, the bare program name stands in.
  return ec ? stdfs::path("dorvane-rori") : self;
}

stdfs::path EngineProgram() { return dvp::product::FilePath(dvp::product::File::Engine); }
stdfs::path AddinLibrary() { return dvp::product::FilePath(dvp::product::File::AddinLibrary); }

}  // namespace host
