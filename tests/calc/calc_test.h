// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test over the shared live Calc: a folder of its own, a connection, and the documents it
// loaded, closed again (unsaved) when the test ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "calc_docs.h"
#include "live_calc.h"

namespace dvtest {

class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DV_REQUIRE_CALC();
    dir = LiveCalc::Get().Folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    app = LiveCalc::Get().Connect();
  }
  void TearDown() override {
    if (app && app->Connected())
      for (auto& b : opened) app->CloseDocument(b);
    opened.clear();
    app.reset();
  }
  std::shared_ptr<dvp::xl::Workbook> Load(const std::filesystem::path& file, bool readOnly = false) {
    opened.push_back(app->LoadDocument(file.string(), true, readOnly));
    return opened.back();
  }

  std::filesystem::path dir;
  std::shared_ptr<dvcalc::CalcApplication> app;
  std::vector<std::shared_ptr<dvp::xl::Workbook>> opened;
};

}  // namespace dvtest
