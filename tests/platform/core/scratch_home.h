// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A scratch per-user root for one test: $DORVANE_HOME points at a fresh folder that is removed
// afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

class ScratchHome : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/dv-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    setenv("DORVANE_HOME", tmpl, 1);
    previousDir_ = std::filesystem::current_path();
  }
  void TearDown() override {
    std::filesystem::current_path(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }
  const std::filesystem::path& home() const { return home_; }

  std::filesystem::path home_;
  std::filesystem::path previousDir_;
};
