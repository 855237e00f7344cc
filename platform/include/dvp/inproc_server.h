// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The contract between an in-process automation server library and the program that loads it:
// the four exported entry points, their result codes, and the class object they hand out.
// A program finds the library through the registry (ProgID -> CLSID -> InprocServer32 path),
// loads it, asks DllGetClassObject for the class object of the CLSID and creates objects with it.
#include <cstdint>
#include <memory>
#include <string>

#include "dvp/objects.h"

namespace dvp::com {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);

inline constexpr const char* kIID_IClassFactory = "{00000001-0000-0000-C000-000000000046}";

// Registry keys of a registration, under HKEY_CURRENT_USER.
inline constexpr const char* kClassesKey = "Software\\Classes";

// The class object: creates new instances of its class.
class ClassFactory {
 public:
  virtual ~ClassFactory() = default;
  virtual std::shared_ptr<Dispatch> CreateInstance() = 0;
};

// Entry points, exported with C linkage:
//   HRESULT DllRegisterServer();
//   HRESULT DllUnregisterServer();
//   HRESULT DllGetClassObject(const char* clsid, const char* iid, void** ppv);
//       *ppv receives a ClassFactory* owned by the library (valid while it stays loaded)
//   HRESULT DllCanUnloadNow();    S_OK when no object of the library is alive, else S_FALSE
using DllRegisterServerFn = HRESULT (*)();
using DllUnregisterServerFn = HRESULT (*)();
using DllGetClassObjectFn = HRESULT (*)(const char* clsid, const char* iid, void** ppv);
using DllCanUnloadNowFn = HRESULT (*)();

}  // namespace dvp::com
