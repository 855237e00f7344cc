// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keys and values of one registry root in memory, and their text form: the registry
// editor's export format ("Windows Registry Editor Version 5.00", one [ROOT\path] section per
// key, "name"="text", "name"=dword:0000000a, other types as hex(N):bytes). A key that the user
// may only read carries the comment line ";access=read" in its section.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dvp/registry.h"

namespace dvp::reg::detail {

struct ValueData {
  std::string name;   // as first written ("" is the key's default value, written @)
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct KeyData {
  std::string path;   // as first written, components joined by '\'; "" is the root itself
  bool readOnly = false;
  std::vector<ValueData> values;

  ValueData* Find(const std::string& name);
};

// Lower-case (ASCII) form used to compare key paths and value names.
std::string Fold(const std::string& s);

struct Tree {
  std::map<std::string, KeyData> keys;   // by Fold(path); parents always present

  KeyData* Find(const std::string& path);
  bool HasChildren(const std::string& path) const;
  // Read-only when the key or one of its ancestors is marked so.
  bool IsReadOnly(const std::string& path) const;
  // Creates the key and its missing ancestors, keeping the case of those that exist.
  KeyData& Create(const std::string& path);
};

// Components of a key path: separators '\' collapsed, empty components dropped.
std::string NormalizeKeyPath(const std::string& path);
std::string JoinKeyPath(const std::string& a, const std::string& b);

std::string Serialize(const Tree& tree, const std::string& rootName);
// nullopt when the text is not a registry file of this root (nothing is guessed).
std::optional<Tree> Parse(const std::string& text, const std::string& rootName);

}  // namespace dvp::reg::detail
