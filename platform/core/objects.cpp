// SPDX-License-Identifier: GPL-3.0-or-later
// The running-object table and the class factories, shared by the host and the add-in library
// (both use this one shared library, so they see the same tables).
#include "dvp/objects.h"

#include <map>
#include <mutex>

namespace dvp {
namespace {

std::mutex g_mutex;
std::map<std::string, std::any>& Running() {
  static std::map<std::string, std::any> table;
  return table;
}
std::map<std::string, Factory>& Factories() {
  static std::map<std::string, Factory> table;
  return table;
}

}  // namespace

void RegisterActiveObject(const std::string& progId, std::any object) {
  std::lock_guard lock(g_mutex);
  Running()[progId] = std::move(object);
}

void RevokeActiveObject(const std::string& progId) {
  std::lock_guard lock(g_mutex);
  Running().erase(progId);
}

std::any FindActiveObject(const std::string& progId) {
  std::lock_guard lock(g_mutex);
  auto it = Running().find(progId);
  return it == Running().end() ? std::any() : it->second;
}

void RegisterClassFactory(const std::string& classIdOrProgId, Factory factory) {
  std::lock_guard lock(g_mutex);
  Factories()[classIdOrProgId] = std::move(factory);
}

void RevokeClassFactory(const std::string& classIdOrProgId) {
  std::lock_guard lock(g_mutex);
  Factories().erase(classIdOrProgId);
}

std::any CreateAnyObject(const std::string& classIdOrProgId) {
  Factory factory;
  {
    std::lock_guard lock(g_mutex);
    auto it = Factories().find(classIdOrProgId);
    if (it != Factories().end()) factory = it->second;
  }
  // The factory runs outside the lock: it may register objects or create others itself.
  if (!factory) throw PlatformError("ActiveX component can't create object", errnum::kCannotCreateObject);
  std::any object = factory();
  if (!object.has_value())
    throw PlatformError("ActiveX component can't create object", errnum::kCannotCreateObject);
  return object;
}

}  // namespace dvp
