// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The add-in in this process over the shared live Calc: a folder and a per-user root of the
// test's own, a connection registered as the running spreadsheet, and a survey document to work
// on; the add-in's state is cleared again when the test ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <any>
#include <filesystem>
#include <memory>

#include "calc_docs.h"
#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dvp/objects.h"
#include "live_calc.h"

namespace dvtest {

class AddinOverCalc : public ::testing::Test {
 protected:
  void SetUp() override {
    DV_REQUIRE_CALC();
    dir = LiveCalc::Get().Folder() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    ::setenv("DORVANE_HOME", (dir / "home").c_str(), 1);
    app = LiveCalc::Get().Connect();
    dvp::RegisterActiveObject("Excel.Application", std::any(std::shared_ptr<dvp::xl::Application>(app)));
  }
  void TearDown() override {
    dvp::RevokeActiveObject("Excel.Application");
    dv::ClearPointTable();
    dv::ExcelApp.reset();
    app.reset();
  }
  // A survey of `rows` points in A:E with a text and a number in the second row below them,
  // loaded into Calc.
  std::shared_ptr<dvp::xl::Workbook> LoadSurvey(int rows) {
    const std::filesystem::path file = dir / "survey.xlsx";
    WriteWorkbook(file, 1, [&](int, const auto& set) {
      SurveyRows(rows, set);
      set(rows + 2, 2, dvp::Value("n/a"));
      set(rows + 2, 3, dvp::Value(5.0));
    });
    return app->LoadDocument(file.string());
  }

  std::filesystem::path dir;
  std::shared_ptr<dvcalc::CalcApplication> app;
};

}  // namespace dvtest
