// SPDX-License-Identifier: GPL-3.0-or-later
// The library's entry points as an in-process automation server: self-registration in the
// registry (ProgID -> CLSID -> this library's path) and the class object that creates Dorvane.
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Dorvane.h"
#include "dvp/inproc_server.h"
#include "dvp/registry.h"

using dvp::com::HRESULT;

namespace {

namespace reg = dvp::reg;

// For example "CLSID\\" plus the class id becomes the classes key, a backslash, then that text.
std::string ClassesPath(const std::string& sub) { return std::string(dvp::com::kClassesKey) + "\\" + sub; }

// Creates the key (and the keys above it) and sets its default value.
bool CreateKeyWithDefault(const std::string& path, const std::string& value) {
  // Creates each ancestor in turn: for "A\\B\\C" it creates "A" and then "A\\B", closing each
  // handle at once, and stops at the first failure; the full path is created below.
  for (std::size_t pos = path.find('\\'); pos != std::string::npos; pos = path.find('\\', pos + 1)) {
    reg::HKEY parent = 0;
    if (reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, path.substr(0, pos).c_str(), &parent) != reg::ERROR_SUCCESS)
      return false;
    reg::RegCloseKey(parent);
  }
  reg::HKEY key = 0;
  if (reg::RegCreateKeyExA(reg::HKEY_CURRENT_USER, path.c_str(), &key) != reg::ERROR_SUCCESS) return false;
  // The empty value name sets the key's default value, and the size counts the terminating NUL.
  reg::LONG rc = reg::RegSetValueExA(key, "", 0, reg::REG_SZ, reinterpret_cast<const reg::BYTE*>(value.c_str()),
                                     static_cast<reg::DWORD>(value.size() + 1));
  reg::RegCloseKey(key);
  return rc == reg::ERROR_SUCCESS;
}

// Path of this library file.
std::string LibraryPath() {
  Dl_info info{};
  // dladdr on a function of this library yields the file it was loaded from; an empty result makes
  // DllRegisterServer fail with SELFREG_E_CLASS.
  if (dladdr(reinterpret_cast<void*>(&LibraryPath), &info) == 0 || !info.dli_fname) return "";
  char resolved[PATH_MAX];
  // The resolved absolute path is preferred; if realpath fails, the name as loaded is kept.
  if (realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

// Ids are compared with case ignored, so lowercase hex digits match kClsid; a null id never
// matches.
bool SameId(const char* a, const char* b) {
  if (!a || !b) return false;
  std::string x(a), y(b);
  return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](char p, char q) {
           return std::toupper(static_cast<unsigned char>(p)) == std::toupper(static_cast<unsigned char>(q));
         });
}

class DorvaneFactory : public dvp::com::ClassFactory {
 public:
  // Each call makes a new object, and its constructor raises the live count.
  std::shared_ptr<dvp::Dispatch> CreateInstance() override { return std::make_shared<dv::Dorvane>(); }
};

}  // namespace

extern "C" {

HRESULT DllRegisterServer() {
  const std::string path = LibraryPath();
  if (path.empty()) return dvp::com::SELFREG_E_CLASS;
  const std::string progId = dv::kProgId, clsid = dv::kClsid;
  const std::string classKey = ClassesPath("CLSID\\" + clsid);
  // The && chain stops at the first key that fails, and keys created before it stay in place.
  bool ok = CreateKeyWithDefault(ClassesPath(progId), dv::kClassDescription) &&
            CreateKeyWithDefault(ClassesPath(progId + "\\CLSID"), clsid) &&
            CreateKeyWithDefault(classKey, dv::kClassDescription) &&
            CreateKeyWithDefault(classKey + "\\ProgID", progId) &&
            CreateKeyWithDefault(classKey + "\\InprocServer32", path);
  return ok ? dvp::com::S_OK : dvp::com::SELFREG_E_CLASS;
}

HRESULT DllUnregisterServer() {
  const std::string progId = dv::kProgId, clsid = dv::kClsid;
  const std::string classKey = ClassesPath("CLSID\\" + clsid);
  // Deepest keys first; keys that are already gone are no failure.
  const std::string keys[] = {classKey + "\\InprocServer32", classKey + "\\ProgID", classKey,
                              ClassesPath(progId + "\\CLSID"), ClassesPath(progId)};
  HRESULT result = dvp::com::S_OK;
  for (const std::string& k : keys) {
    reg::LONG rc = reg::RegDeleteKeyA(reg::HKEY_CURRENT_USER, k.c_str());
    if (rc != reg::ERROR_SUCCESS && rc != reg::ERROR_FILE_NOT_FOUND) result = dvp::com::SELFREG_E_CLASS;
  }
  return result;
}

HRESULT DllGetClassObject(const char* clsid, const char* iid, void** ppv) {
  if (!ppv) return dvp::com::E_POINTER;
  *ppv = nullptr;
  if (!SameId(clsid, dv::kClsid)) return dvp::com::CLASS_E_CLASSNOTAVAILABLE;
  // A null iid is accepted as asking for the class factory.
  if (iid && !SameId(iid, dvp::com::kIID_IClassFactory)) return dvp::com::E_NOINTERFACE;
  // One factory serves the whole process, is never deleted, and is not counted among live objects.
  static DorvaneFactory factory;
  *ppv = static_cast<dvp::com::ClassFactory*>(&factory);
  return dvp::com::S_OK;
}

// S_FALSE while any Dorvane object is alive keeps the library loaded.
HRESULT DllCanUnloadNow() { return dv::Dorvane::LiveObjects() == 0 ? dvp::com::S_OK : dvp::com::S_FALSE; }

}  // extern "C"
