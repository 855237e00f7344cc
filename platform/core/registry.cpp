// SPDX-License-Identifier: GPL-3.0-or-later
// The registry calls: argument checks as the system makes them, then the current backend.
#include "dvp/registry.h"

#include <mutex>

#include "core/registry_file.h"

namespace dvp::reg {

namespace detail {
namespace {
thread_local std::string t_fileFailure;
}  // namespace
void SetFileFailure(std::string what) { t_fileFailure = std::move(what); }
}  // namespace detail

std::string RegFileFailure() { return detail::t_fileFailure; }

namespace {

std::mutex g_mutex;
std::shared_ptr<Backend>& Current() {
  static std::shared_ptr<Backend> backend = FileBackend();
  return backend;
}
// The backend for one call; what a previous call said about the file is forgotten.
std::shared_ptr<Backend> Get() {
  detail::SetFileFailure({});
  std::lock_guard lock(g_mutex);
  return Current();
}
std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

std::shared_ptr<Backend> SetBackend(std::shared_ptr<Backend> backend) {
  std::lock_guard lock(g_mutex);
  auto previous = Current();
  Current() = backend ? std::move(backend) : FileBackend();
  return previous;
}

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD /*options*/, DWORD samDesired,
                   HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  return Get()->OpenKey(root, Str(subKey), samDesired, result);
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* cbData) {
  if (reserved) return ERROR_INVALID_PARAMETER;
  if (data && !cbData) return ERROR_INVALID_PARAMETER;
  return Get()->QueryValue(key, Str(valueName), type, data, cbData);
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type,
                    const BYTE* data, DWORD cbData) {
  return Get()->SetValue(key, Str(valueName), type, data, cbData);
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
  if (!subKey) return ERROR_INVALID_PARAMETER;
  return Get()->DeleteKey(key, subKey);
}

LONG RegCloseKey(HKEY key) {
  // Closing touches no file: what the call before it said of the file stays to be asked for.
  std::shared_ptr<Backend> backend;
  {
    std::lock_guard lock(g_mutex);
    backend = Current();
  }
  return backend->CloseKey(key);
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  return Get()->CreateKey(root, Str(subKey), result);
}

LONG RegDeleteValueA(HKEY key, const char* valueName) {
  return Get()->DeleteValue(key, Str(valueName));
}

LONG RegSetKeyReadOnly(HKEY root, const char* subKey, bool readOnly) {
  return Get()->SetKeyReadOnly(root, Str(subKey), readOnly);
}

}  // namespace dvp::reg
