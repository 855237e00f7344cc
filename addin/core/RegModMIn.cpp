// SPDX-License-Identifier: GPL-3.0-or-later
// The registry wrappers. Text travels in the system code page, which is UTF-8 here, so key
// paths, names and text data pass through unchanged.
#include "core/RegModMIn.h"

#include <cstring>
#include <vector>

#include "core/Conversions.h"
#include "dvp/error.h"

namespace dv {

using namespace dvp::reg;

std::int32_t SetValue(const std::string& keyPath, HKEY root, const std::string& valueName,
                      const dvp::Value& value, std::int32_t valueType, std::string& errorText) {
  errorText.clear();
  HKEY key = 0;
  std::int32_t result = 0;
  LONG rc = RegOpenKeyExA(root, keyPath.c_str(), 0, kKeyRights, &key);
  if (rc != ERROR_SUCCESS) {
    result = 1;
    errorText = "Error calling RegOpenKeyEx: " + std::to_string(rc);
  } else if (valueType == static_cast<std::int32_t>(REG_SZ)) {
    std::string text = dvp::ToText(value);
    std::vector<BYTE> data(text.begin(), text.end());
    data.push_back(0);   // the length passed counts the terminating NUL
    rc = RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, data.data(),
                        static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS) {
      result = 1;
      errorText = "Error calling RegSetValueExString: " + std::to_string(rc);
    }
  } else if (valueType == static_cast<std::int32_t>(REG_DWORD)) {
    // A value that is no 32-bit number fails before anything is written.
    std::int32_t number = 0;
    bool converted = true;
    try {
      number = CLng(dvp::ToDouble(value));
    } catch (const dvp::PlatformError& e) {
      converted = false;
      result = 1;
      errorText = "Error in SetValue: " + e.description();
    }
    if (converted) {
      BYTE data[4];
      std::memcpy(data, &number, 4);   // little-endian, as REG_DWORD is
      rc = RegSetValueExA(key, valueName.c_str(), 0, REG_DWORD, data, 4);
      if (rc != ERROR_SUCCESS) {
        result = 1;
        errorText = "Error calling RegSetValueExLong: " + std::to_string(rc);
      }
    }
  }
  RegCloseKey(key);   // also after a failed open (then it fails quietly on no key)
  return result;
}

std::int32_t QueryValue(const std::string& keyPath, HKEY root, const std::string& valueName,
                        dvp::Value& value, std::int32_t& valueType, std::string& errorText) {
  errorText.clear();
  HKEY key = 0;
  std::int32_t result = 0;
  LONG rc = RegOpenKeyExA(root, keyPath.c_str(), 0, kKeyRights, &key);
  if (rc != ERROR_SUCCESS) {
    errorText = "Error calling RegOpenKeyEx: " + std::to_string(rc);
    RegCloseKey(key);
    return 1;
  }
  DWORD type = 0, size = 0;
  rc = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size);
  if (rc != ERROR_SUCCESS) {
    result = 1;
    errorText = "Error calling ReqQueryValueExNULL: " + std::to_string(rc);
  } else {
    valueType = static_cast<std::int32_t>(type);
    if (type == REG_SZ) {
      std::vector<BYTE> buffer(size, 0);
      DWORD cb = size;
      rc = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, buffer.data(), &cb);
      if (rc != ERROR_SUCCESS) {
        value = dvp::Value();
        result = 1;
        errorText = "Error calling ReqQueryValueExString";
      } else {
        // The size counts the terminating NUL; a value stored with no data at all is empty text.
        std::size_t n = size > 0 ? size - 1 : 0;
        value = dvp::Value(std::string(buffer.begin(), buffer.begin() + static_cast<long>(n)));
      }
    } else if (type == REG_DWORD) {
      BYTE data[4] = {0, 0, 0, 0};
      DWORD cb = 4;
      rc = RegQueryValueExA(key, valueName.c_str(), nullptr, nullptr, data, &cb);
      if (rc != ERROR_SUCCESS) {
        value = dvp::Value();
        result = 1;
        errorText = "Error calling ReqQueryValueExLong";
      } else {
        std::int32_t number = 0;
        std::memcpy(&number, data, 4);
        value = dvp::Value(number);
      }
    } else {
      result = 1;
      errorText = "Error in QueryValue: unsupported data type";
    }
  }
  RegCloseKey(key);
  return result;
}

}  // namespace dv
