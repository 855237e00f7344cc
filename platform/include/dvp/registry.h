// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The registry with the system's ANSI calls and result codes. Keys are opened, never created,
// through these calls; the file-backed store lies behind a replaceable backend.
#include <cstdint>
#include <memory>
#include <string>

namespace dvp::reg {

using HKEY = std::uintptr_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using BYTE = std::uint8_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;

inline constexpr DWORD REG_NONE = 0, REG_SZ = 1, REG_EXPAND_SZ = 2, REG_BINARY = 3, REG_DWORD = 4;
inline constexpr DWORD KEY_QUERY_VALUE = 0x1, KEY_SET_VALUE = 0x2, KEY_CREATE_SUB_KEY = 0x4,
                       KEY_ENUMERATE_SUB_KEYS = 0x8, KEY_NOTIFY = 0x10, KEY_CREATE_LINK = 0x20,
                       KEY_READ = 0x20019, KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_KEY_HAS_CHILDREN = 1020;   // not used: a key with subkeys gives 5
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;      // the root's file cannot be read as such
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;    // the root's file cannot be read/written
inline constexpr LONG ERROR_KEY_DELETED = 1018;           // the key of an open handle was deleted

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD options, DWORD samDesired, HKEY* result);
// data may be null to learn type and size; *cbData is in/out as in the system call.
LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* cbData);
LONG RegSetValueExA(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD cbData);
LONG RegDeleteKeyA(HKEY key, const char* subKey);
LONG RegCloseKey(HKEY key);
// For the installer and tests only (the add-in never creates keys).
LONG RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result);
LONG RegDeleteValueA(HKEY key, const char* valueName);
// Marks a key (and so its subkeys) as one the user may only read, or lifts the mark: an open
// that asks for write rights then fails with ERROR_ACCESS_DENIED, as do changes of its values.
// For the installer and tests only.
LONG RegSetKeyReadOnly(HKEY root, const char* subKey, bool readOnly);

// Why the last registry call of this thread could not read or write the file the registry is
// kept in, as a sentence naming the file and the system's reason ("Cannot save
// '/home/ann/.local/share/dorvane-rori/registry/HKEY_CURRENT_USER.reg': No space left on
// device"); empty when that call did not fail on the file (it succeeded, or a key was missing or
// marked read-only). Closing a key does not count as a call here.
std::string RegFileFailure();

// The store behind the calls. The default is the file-backed store of the per-user root: one
// text file per root, <root>/registry/HKEY_CURRENT_USER.reg (HKEY_LOCAL_MACHINE.reg,
// HKEY_CLASSES_ROOT.reg), in the registry editor's export format, replaced atomically on every
// change under a lock so that two processes never lose each other's changes.
// tests install their own (for example one that fails any call with a chosen code).
class Backend {
 public:
  virtual ~Backend() = default;
  virtual LONG OpenKey(HKEY root, const std::string& path, DWORD sam, HKEY* result) = 0;
  virtual LONG CreateKey(HKEY root, const std::string& path, HKEY* result) = 0;
  virtual LONG QueryValue(HKEY key, const std::string& name, DWORD* type, BYTE* data,
                          DWORD* cbData) = 0;
  virtual LONG SetValue(HKEY key, const std::string& name, DWORD type, const BYTE* data,
                        DWORD cbData) = 0;
  virtual LONG DeleteValue(HKEY key, const std::string& name) = 0;
  virtual LONG DeleteKey(HKEY key, const std::string& subKey) = 0;
  virtual LONG CloseKey(HKEY key) = 0;
  virtual LONG SetKeyReadOnly(HKEY /*root*/, const std::string& /*path*/, bool /*readOnly*/) {
    return 50;   // ERROR_NOT_SUPPORTED
  }
};

// Installs a backend (nullptr: back to the default file store); returns the previous one.
std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend);
std::shared_ptr<Backend> FileBackend();   // the file store under the per-user root

}  // namespace dvp::reg
