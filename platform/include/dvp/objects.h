// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Running objects, object creation and late binding.
// - The host registers the applications it runs (the spreadsheet, the CAD application) under
//   their programmatic identifiers; GetActiveObject finds them ("attach to the running
//   application") and fails with the platform's error when none is registered.
// - Class factories create new objects by class id or programmatic identifier (a new hidden CAD
//   application with one empty drawing, or the add-in's automation class from its library).
// - Dispatch is late binding: a call by method name; a name the object does not have fails.
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvp/error.h"
#include "dvp/value.h"

namespace dvp {

void RegisterActiveObject(const std::string& progId, std::any object);   // any = shared_ptr<T>
void RevokeActiveObject(const std::string& progId);
std::any FindActiveObject(const std::string& progId);   // empty when none

// GetObject(, progId): the registered object, or PlatformError
// ("ActiveX component can't create object", 429) when there is none.
template <class T>
std::shared_ptr<T> GetActiveObject(const std::string& progId) {
  std::any a = FindActiveObject(progId);
  if (auto p = std::any_cast<std::shared_ptr<T>>(&a); p && *p) return *p;
  throw PlatformError("ActiveX component can't create object", errnum::kCannotCreateObject);
}

// Factories for objects created in-process by class id or programmatic identifier.
using Factory = std::function<std::any()>;
void RegisterClassFactory(const std::string& classIdOrProgId, Factory factory);
void RevokeClassFactory(const std::string& classIdOrProgId);
std::any CreateAnyObject(const std::string& classIdOrProgId);   // throws 429 when unknown

template <class T>
std::shared_ptr<T> CreateObject(const std::string& classIdOrProgId) {
  std::any a = CreateAnyObject(classIdOrProgId);
  if (auto p = std::any_cast<std::shared_ptr<T>>(&a); p && *p) return *p;
  throw PlatformError("ActiveX component can't create object", errnum::kCannotCreateObject);
}

// Late binding.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  // Calls the method `name`; unknown names fail with
  // PlatformError("Object doesn't support this property or method", 438).
  virtual Value Invoke(const std::string& name, const std::vector<Value>& args) = 0;
};

}  // namespace dvp
