// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading and writing one named registry value, text (REG_SZ) or 32-bit number (REG_DWORD).
// Each call opens the key (never creates it) with the six key rights, does its work and closes
// it again. Failures come back as result 1 and an error text; nothing is shown to the user.
#include <cstdint>
#include <string>

#include "dvp/registry.h"
#include "dvp/value.h"

namespace dv {

// Reads `valueName` of `keyPath` under `root` into `value` (text for REG_SZ, the 32-bit integer
// as a number for REG_DWORD, empty after a failed read of either) and the type the registry
// reports into `valueType`. Result 0, or 1 with `errorText` saying which call failed.
std::int32_t QueryValue(const std::string& keyPath, dvp::reg::HKEY root,
                        const std::string& valueName, dvp::Value& value, std::int32_t& valueType,
                        std::string& errorText);

// Writes `value` as REG_SZ (its text) or REG_DWORD (its 32-bit integer); any other type code
// writes nothing and succeeds. Result 0, or 1 with `errorText`.
std::int32_t SetValue(const std::string& keyPath, dvp::reg::HKEY root,
                      const std::string& valueName, const dvp::Value& value,
                      std::int32_t valueType, std::string& errorText);

// The six key rights (query, set, create subkey, enumerate, notify, create link) every open asks.
inline constexpr dvp::reg::DWORD kKeyRights = 0x3F;

}  // namespace dv
