// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch folder for the running test: under the temporary folder, named after `prefix`, this
// process and the test, so that test programs running side by side never share one; emptied
// first. The test removes it when it ends (FolderTest does).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace dvtest {

inline std::filesystem::path FreshTestFolder(const std::string& prefix) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (prefix + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// A test with such a folder of its own, `dir`, named after its test suite.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = FreshTestFolder(std::string("dv-") +
                          ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "-");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

}  // namespace dvtest
