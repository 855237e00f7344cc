// SPDX-License-Identifier: GPL-3.0-or-later
#include "com_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <map>
#include <vector>

#include "dvp/error.h"
#include "dvp/inproc_server.h"
#include "dvp/registry.h"

namespace host {

namespace {

namespace reg = dvp::reg;

// Stores the specific reason in `detail` when the caller asked for it, then always throws the same
// generic 429 error. Marked noreturn, so callers can use it like a throw.
[[noreturn]] void CannotCreate(std::string* detail, const std::string& why) {
  if (detail) *detail = why;
  throw dvp::PlatformError("ActiveX component can't create object", dvp::errnum::kCannotCreateObject);
}

// The default value of a key under HKEY_CURRENT_USER\Software\Classes; empty when there is none.
std::string DefaultValue(const std::string& subKey) {
  const std::string path = std::string(dvp::com::kClassesKey) + "\\" + subKey;
  reg::HKEY key = 0;
  // A missing key gives "" rather than an error.
  if (reg::RegOpenKeyExA(reg::HKEY_CURRENT_USER, path.c_str(), 0, reg::KEY_READ, &key) != reg::ERROR_SUCCESS)
    return "";
  std::string value;
  reg::DWORD type = 0, size = 0;
  // Two queries: the first, with no buffer, learns the type and size; the second reads the data.
  // Only a non-empty REG_SZ is used.
  if (reg::RegQueryValueExA(key, "", nullptr, &type, nullptr, &size) == reg::ERROR_SUCCESS &&
      type == reg::REG_SZ && size > 0) {
    // The size includes the terminating NUL, so "abc" arrives as 4 bytes. The loop below strips
    // it, which leaves "abc".
    std::vector<reg::BYTE> buf(size);
    if (reg::RegQueryValueExA(key, "", nullptr, &type, buf.data(), &size) == reg::ERROR_SUCCESS)
      value.assign(reinterpret_cast<const char*>(buf.data()), size);
    while (!value.empty() && value.back() == '\0') value.pop_back();
  }
  reg::RegCloseKey(key);
  return value;
}

// Loaded libraries by path; never unloaded, since objects and module state live in them.
void* Load(const std::string& path, std::string& error) {
  // Only successes are cached, so a failed load is tried again on the next call.
  static std::map<std::string, void*> loaded;
  if (auto it = loaded.find(path); it != loaded.end()) return it->second;
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    // dlerror can return null, so a fallback message is used.
    error = e ? e : "cannot load " + path;
    return nullptr;
  }
  loaded[path] = handle;
  return handle;
}

template <class Fn>
Fn Symbol(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

// A load failure reports kFileNotFound. Any HRESULT other than S_OK is shown as eight hex digits,
// for example 0x80004005.
void CallRegistration(const std::filesystem::path& library, const char* entry) {
  std::string error;
  void* handle = Load(library.string(), error);
  if (!handle) throw dvp::PlatformError("Cannot load the add-in library: " + error, dvp::errnum::kFileNotFound);
  auto fn = Symbol<dvp::com::DllRegisterServerFn>(handle, entry);
  if (!fn) throw dvp::PlatformError(library.string() + " has no entry point " + entry);
  dvp::com::HRESULT hr = fn();
  if (hr != dvp::com::S_OK) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    throw dvp::PlatformError(std::string(entry) + " of " + library.string() + " failed with " + code);
  }
}

}  // namespace

// Two lookups: ProgID\CLSID gives the class id, then CLSID\<id>\InprocServer32 gives the library
// path. The second runs only when the first found something.
Registration FindRegistration(const std::string& progId) {
  Registration r;
  r.clsid = DefaultValue(progId + "\\CLSID");
  if (!r.clsid.empty()) r.library = DefaultValue("CLSID\\" + r.clsid + "\\InprocServer32");
  if (r.clsid.empty() || r.library.empty())
    throw dvp::PlatformError("ActiveX component can't create object", dvp::errnum::kCannotCreateObject);
  return r;
}

// Any lookup failure becomes "not registered" in `detail`. The factory pointer is treated as a
// ClassFactory because it was requested with kIID_IClassFactory.
std::shared_ptr<dvp::Dispatch> CreateObject(const std::string& progId, std::string* detail) {
  Registration r;
  try {
    r = FindRegistration(progId);
  } catch (const dvp::PlatformError&) {
    CannotCreate(detail, "not registered");
  }
  std::string error;
  void* handle = Load(r.library, error);
  if (!handle) CannotCreate(detail, error);
  auto getClassObject = Symbol<dvp::com::DllGetClassObjectFn>(handle, "DllGetClassObject");
  if (!getClassObject) CannotCreate(detail, r.library + " has no entry point DllGetClassObject");
  void* factory = nullptr;
  if (getClassObject(r.clsid.c_str(), dvp::com::kIID_IClassFactory, &factory) != dvp::com::S_OK || !factory)
    CannotCreate(detail, r.library + " offers no class " + r.clsid);
  // The object's code lives in a library that Load never unloads.
  auto object = static_cast<dvp::com::ClassFactory*>(factory)->CreateInstance();
  if (!object) CannotCreate(detail, r.library + " did not create the object");
  return object;
}

void RegisterServer(const std::filesystem::path& library) { CallRegistration(library, "DllRegisterServer"); }
void UnregisterServer(const std::filesystem::path& library) { CallRegistration(library, "DllUnregisterServer"); }

// Only PlatformError is caught and turned into a message and null; other exceptions pass through.
std::shared_ptr<dvp::Dispatch> CreateAddin(const std::string& command, std::ostream& err) {
  std::string detail;
  try {
    return CreateObject(kAddinProgId, &detail);
  } catch (const dvp::PlatformError& e) {
    err << "dorvane-rori " << command << ": " << e.description() << " " << kAddinProgId << ": "
        << detail << " (run 'dorvane-rori install' first)\n";
    return nullptr;
  }
}

// The method is invoked with no arguments. `result` is written only on success, and exceptions
// other than PlatformError propagate.
bool CallMethod(dvp::Dispatch& object, const std::string& method, std::ostream& out,
                dvp::Value* result) {
  try {
    dvp::Value v = object.Invoke(method, {});
    if (result) *result = v;
    return true;
  } catch (const dvp::PlatformError& e) {
    out << "[error] Run-time error " << e.number() << ": " << e.description() << "\n";
    return false;
  }
}

}  // namespace host
