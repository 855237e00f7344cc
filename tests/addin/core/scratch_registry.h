// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch per-user root ($DORVANE_HOME) for one test, with helpers that write registry values
// the way the installer or a user's edit would.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dvp/registry.h"

// Each test gets a fresh directory under /tmp named in DORVANE_HOME, and the helpers write keys
// and values there the way an installer or a user's edit would. A subclass that overrides SetUp
// must call this SetUp first, as RegMod does, so that DORVANE_HOME points at the new root before
// any key is written.
class ScratchRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the six X's in place, so the template must be a writable array and not a
    // string literal.
    char tmpl[] = "/tmp/dv-reg-XXXXXX";
    // mkdtemp returns null when it fails. The fatal assertion then leaves SetUp before
    // DORVANE_HOME is changed.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    // The last argument, 1, overwrites a DORVANE_HOME left by an earlier test or by the caller's
    // environment.
    setenv("DORVANE_HOME", tmpl, 1);
  }
  void TearDown() override {
    std::error_code ec;
    // This uses the error_code overload, so a removal that fails does not throw out of TearDown.
    // The loops in the tests call TearDown and then SetUp to get a new root for each case.
    std::filesystem::remove_all(home_, ec);
  }

  // Creates the key, with any missing parents, only so that it exists, then closes the handle it
  // got.
  static void CreateKey(dvp::reg::HKEY root, const char* path) {
    dvp::reg::HKEY key = 0;
    ASSERT_EQ(dvp::reg::RegCreateKeyExA(root, path, &key), 0) << path;
    dvp::reg::RegCloseKey(key);
  }
  // Creates the key if needed, then stores `data` exactly as given under the given type, including
  // no bytes at all.
  static void Put(dvp::reg::HKEY root, const char* path, const char* name, dvp::reg::DWORD type,
                  std::vector<dvp::reg::BYTE> data) {
    dvp::reg::HKEY key = 0;
    ASSERT_EQ(dvp::reg::RegCreateKeyExA(root, path, &key), 0) << path;
    ASSERT_EQ(dvp::reg::RegSetValueExA(key, name, 0, type, data.data(),
                                       static_cast<dvp::reg::DWORD>(data.size())), 0);
    dvp::reg::RegCloseKey(key);
  }
  static void PutText(dvp::reg::HKEY root, const char* path, const char* name, const std::string& s,
                      dvp::reg::DWORD type = dvp::reg::REG_SZ) {
    // The text's bytes plus a terminating NUL, as registry strings are stored. For example "2.5"
    // becomes 4 bytes.
    std::vector<dvp::reg::BYTE> data(s.begin(), s.end());
    data.push_back(0);
    Put(root, path, name, type, data);
  }
  static void PutNumber(dvp::reg::HKEY root, const char* path, const char* name, std::int32_t n) {
    // Copies the four bytes of n in host byte order. On a little-endian host, 1 becomes {1, 0, 0,
    // 0}.
    std::vector<dvp::reg::BYTE> data(4);
    std::memcpy(data.data(), &n, 4);
    Put(root, path, name, dvp::reg::REG_DWORD, data);
  }
  // Type and bytes of a stored value; type 0 and no bytes when it cannot be read.
  static std::pair<dvp::reg::DWORD, std::vector<dvp::reg::BYTE>> Raw(dvp::reg::HKEY root,
                                                                      const char* path,
                                                                      const char* name) {
    using namespace dvp::reg;
    HKEY key = 0;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != 0) return {0, {}};
    DWORD type = 0, size = 0;
    std::vector<BYTE> data;
    // The first query passes no buffer to learn the type and the size. The second fills a buffer
    // of that size, and its result is not checked.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) == 0) {
      data.resize(size);
      RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size);
    } else {
      // A missing value reads as type 0, like a key that cannot be opened. Tests compare `.first`
      // with 0 to mean "nothing was written".
      type = 0;
    }
    RegCloseKey(key);
    return {type, data};
  }

  // The root made in SetUp. Tests build the paths they expect from it.
  std::filesystem::path home_;
};
