// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet application: workbooks, the range prompt, settings, add-ins and menus, and
// fault injection on its members.
#include <gtest/gtest.h>

#include <functional>

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/workbook_app.h"
#include "test_support/answer_view.h"
#include "test_support/temp_folder.h"
#include "test_support/value_print.h"

using dvp::PlatformError;
using dvp::Value;
using namespace dvp::xl;

namespace {

// Installs an AnswerView for the test and puts the previous view back afterwards.
struct ViewScope {
  // The members must stay in this order: `previous` is initialized by installing `view`, which
  // must already exist.
  std::shared_ptr<dvtest::AnswerView> view = std::make_shared<dvtest::AnswerView>();
  std::shared_ptr<dvp::ui::View> previous = dvp::ui::SetView(view);
  ~ViewScope() { dvp::ui::SetView(previous); }
};

TEST(ApplicationTest, NoWorkbookMeansNoActiveSheet) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  EXPECT_EQ(app.ActiveWorkbook(), nullptr);
  EXPECT_EQ(app.ActiveSheet(), nullptr);
  ViewScope scope;
  scope.view->answers = {"B:D"};
  // Even with an answer waiting, the prompt yields no range while no workbook is open.
  EXPECT_FALSE(app.InputBoxRange("p", "t").has_value());
  EXPECT_EQ(app.Path(), tmp.Dir().string());
}

TEST(ApplicationTest, OpeningAndClosingWorkbooksMovesTheActiveOne) {
  dvtest::TempFolder tmp;
  dvtest::WriteFile(tmp.Path("a.csv"), "1,2,3\n");
  dvtest::WriteFile(tmp.Path("b.csv"), "4,5,6\n");
  WorkbookApplication app(tmp.Dir().string());
  auto a = app.OpenWorkbook(tmp.Path("a.csv"));
  auto b = app.OpenWorkbook(tmp.Path("b.csv"));
  EXPECT_EQ(app.ActiveWorkbook(), b);
  EXPECT_EQ(app.ActiveSheet()->Name(), "b");
  // A path with a "./" segment names the same file, so the open workbook comes back and becomes
  // active again without raising the count.
  EXPECT_EQ(app.OpenWorkbook(tmp.Path("./a.csv")), a);   // the same file is not opened twice
  EXPECT_EQ(app.ActiveWorkbook(), a);
  EXPECT_EQ(app.WorkbooksCount(), 2);
  app.CloseWorkbook(a);
  // Closing the active workbook makes the remaining one active; closing the last one leaves none.
  EXPECT_EQ(app.ActiveWorkbook(), b);
  app.CloseWorkbook(b);
  EXPECT_EQ(app.ActiveSheet(), nullptr);
  // Positions are counted from 1, so with no workbook left even the first is out of range.
  EXPECT_THROW(app.WorkbookAt(1), PlatformError);
}

TEST(ApplicationTest, AddedSheetComesAfterTheLastAndBecomesActive) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.NewWorkbook();
  EXPECT_EQ(book->Name(), "Book1");
  // A new workbook starts with one sheet; adding after the last sheet twice gives three, and each
  // new sheet becomes the active one.
  auto added = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  auto third = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  EXPECT_EQ(book->SheetsCount(), 3);
  EXPECT_EQ(book->SheetAt(3), third);
  EXPECT_EQ(third->Name(), "Sheet3");
  EXPECT_EQ(app.ActiveSheet(), third);
  // Sheet2 and Sheet3 are taken, so the sheet inserted at position 2 gets the next free number, 4.
  auto between = book->AddSheetAfter(book->SheetAt(1));   // a name not yet taken, in place
  EXPECT_EQ(between->Name(), "Sheet4");
  EXPECT_EQ(book->SheetAt(2), between);
  // Names are looked up without regard to case.
  EXPECT_EQ(book->SheetNamed("SHEET2"), added);
  EXPECT_EQ(book->SheetNamed("nope"), nullptr);
  EXPECT_THROW(book->SheetAt(5), PlatformError);
}

TEST(InputBoxTest, AnswersBecomeRangesOfTheActiveWorkbook) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.NewWorkbook();
  auto first = book->SheetAt(1);
  auto data = book->AddSheetAfter(first);
  book->Activate(first);
  ViewScope scope;
  struct Case { std::optional<std::string> answer; std::shared_ptr<Worksheet> sheet; const char* address; };
  // One answer per case; a case with no address expects no range, as for a cancelled prompt, an
  // empty or unparseable answer, an unknown sheet or another workbook's reference. Addresses come
  // back absolute, with a leading "=" dropped and a quoted lowercase sheet name still matched.
  const Case cases[] = {
      {"B:D", first, "$B:$D"},
      {"=$B$2:$D$101", first, "$B$2:$D$101"},
      {"Sheet2!B:D", data, "$B:$D"},
      {"'sheet2'!c7", data, "$C$7"},
      {std::nullopt, nullptr, nullptr},      // cancel
      {"", nullptr, nullptr},
      {"rubbish", nullptr, nullptr},
      {"Missing!A1", nullptr, nullptr},
      {"[Other.xlsx]Sheet1!A1", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Each round loads exactly one answer, so every InputBoxRange call consumes its own case.
    scope.view->answers = {c.answer};
    auto r = app.InputBoxRange("Select the columns", "Data area");
    if (!c.address) {
      EXPECT_FALSE(r.has_value()) << c.answer.value_or("<cancel>");
      continue;
    }
    ASSERT_TRUE(r.has_value()) << *c.answer;
    EXPECT_EQ(r->Sheet(), c.sheet) << *c.answer;
    EXPECT_EQ(r->Address(), c.address) << *c.answer;
  }
  ASSERT_FALSE(scope.view->prompts.empty());
  // The view records prompts as (prompt, title) pairs in call order; only the last call is
  // checked.
  EXPECT_EQ(scope.view->prompts.back(), std::make_pair(std::string("Select the columns"), std::string("Data area")));
}

TEST(ApplicationTest, SettingsAndIsNumber) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  EXPECT_TRUE(app.DisplayAlerts());
  app.SetDisplayAlerts(false);
  EXPECT_FALSE(app.DisplayAlerts());
  app.SetScreenUpdating(false);
  EXPECT_FALSE(app.ScreenUpdating());
  EXPECT_EQ(app.Calculation(), kCalculationAutomatic);
  app.SetCalculation(kCalculationManual);
  EXPECT_EQ(app.Calculation(), kCalculationManual);
  // An unknown calculation mode is refused and leaves the mode as it was.
  EXPECT_THROW(app.SetCalculation(7), PlatformError);
  EXPECT_EQ(app.Calculation(), kCalculationManual);
  EXPECT_TRUE(app.IsNumber(Value(0.0)));
  // Only values of the Number kind count: numeric-looking text, booleans and the empty value do
  // not.
  for (const Value& v : {Value(), Value("12"), Value(true), Value(" 1.5")}) EXPECT_FALSE(app.IsNumber(v));
}

TEST(AddInsTest, InstalledFlagsAndMenusPersistInTheApplicationFolder) {
  dvtest::TempFolder tmp;
  {
    // The first application lives in its own block, so it is gone before the next one reads the
    // same folder; this shows that the settings come from the folder and not from memory.
    WorkbookApplication setup(tmp.Dir().string());
    EXPECT_EQ(setup.AddInsCount(), 0);
    setup.AddAddIn("Analysis ToolPak.xla", false);
    setup.AddAddIn("dorvane2004p.xla", true);
    setup.AddMenuControl(1, "&File");
    setup.AddMenuControl(1, "&Dorvane Rori");
    setup.AddMenuControl(1, "&Dorvane Rori");   // once only
  }
  WorkbookApplication app(tmp.Dir().string());
  ASSERT_EQ(app.AddInsCount(), 2);
  // Add-ins are numbered from 1 in the order they were added.
  EXPECT_EQ(app.AddInName(2), "dorvane2004p.xla");
  EXPECT_TRUE(app.AddInInstalled(2));
  EXPECT_FALSE(app.AddInInstalled(1));
  app.SetAddInInstalled(2, false);
  EXPECT_THROW(app.AddInName(3), PlatformError);
  // Both ends are checked: 3 is past the two add-ins and 0 is below the first.
  EXPECT_THROW(app.SetAddInInstalled(0, true), PlatformError);
  EXPECT_EQ(app.MenuControls(1), (std::vector<std::string>{"&File", "&Dorvane Rori"}));
  app.DeleteMenuControl(1, "&Dorvane Rori");

  // A third application sees the uninstalled flag and the deleted control, so both changes were
  // written to the folder.
  WorkbookApplication later(tmp.Dir().string());
  EXPECT_FALSE(later.AddInInstalled(2));
  EXPECT_EQ(later.MenuControls(1), std::vector<std::string>{"&File"});
  try {
    later.DeleteMenuControl(1, "&Dorvane Rori");
    ADD_FAILURE() << "deleting an absent control succeeded";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.number(), dvp::errnum::kInvalidCall);
  }
  later.DeleteMenuControl(1, "file");   // captions match without regard to case and "&"
  EXPECT_TRUE(later.MenuControls(1).empty());
}

TEST(AddInsTest, MissingApplicationFolderFailsOnlyWhenWriting) {
  dvtest::TempFolder tmp;
  // The folder is never created: reads treat it as empty, while anything that has to write fails.
  WorkbookApplication app(tmp.Path("gone"));
  EXPECT_EQ(app.AddInsCount(), 0);
  EXPECT_THROW(app.AddAddIn("x.xla", true), PlatformError);
  EXPECT_THROW(app.DeleteMenuControl(1, "&Dorvane Rori"), PlatformError);
}

TEST(FaultInjectionTest, EveryMemberCanBeMadeToFail) {
  dvtest::TempFolder tmp;
  dvtest::WriteFile(tmp.Path("p.csv"), "1,2,3\n");
  WorkbookApplication app(tmp.Dir().string());
  app.AddAddIn("dorvane2004p.xla", true);
  app.AddMenuControl(1, "&Dorvane Rori");
  auto book = app.OpenWorkbook(tmp.Path("p.csv"));
  auto sheet = book->SheetAt(1);
  Range cell = sheet->Cells(1, 1);
  ViewScope scope;
  using Call = std::function<void()>;
  // Each entry pairs the member name the fault table is keyed on with a call that reaches that
  // member; the name must match the one the implementation checks, or the call never fails.
  const std::pair<const char*, Call> calls[] = {
      {"Application.ActiveSheet", [&] { app.ActiveSheet(); }},
      {"Application.ActiveWorkbook", [&] { app.ActiveWorkbook(); }},
      {"Application.InputBox", [&] { app.InputBoxRange("p", "t"); }},
      {"Application.DisplayAlerts", [&] { app.SetDisplayAlerts(false); }},
      {"Application.ScreenUpdating", [&] { app.SetScreenUpdating(false); }},
      {"Application.Calculation", [&] { app.SetCalculation(kCalculationManual); }},
      {"WorksheetFunction.IsNumber", [&] { app.IsNumber(1); }},
      {"Application.Path", [&] { app.Path(); }},
      {"AddIns.Count", [&] { app.AddInsCount(); }},
      {"AddIn.Name", [&] { app.AddInName(1); }},
      {"AddIn.Installed", [&] { app.SetAddInInstalled(1, false); }},
      {"CommandBarControl.Delete", [&] { app.DeleteMenuControl(1, "&Dorvane Rori"); }},
      {"Workbooks.Open", [&] { app.OpenWorkbook(tmp.Path("p.csv")); }},
      {"Workbook.SheetsCount", [&] { book->SheetsCount(); }},
      {"Workbook.SheetsItem", [&] { book->SheetAt(1); }},
      {"Workbook.SheetsAdd", [&] { book->AddSheetAfter(sheet); }},
      {"Workbook.ActiveSheet", [&] { book->ActiveSheet(); }},
      {"Workbook.Saved", [&] { book->Saved(); }},
      {"Workbook.SaveAs", [&] { book->SaveAs(tmp.Path("q.xlsx")); }},
      {"Worksheet.Cells", [&] { sheet->Cells(1, 1); }},
      {"Worksheet.Range", [&] { sheet->RangeOf(cell, cell); }},
      {"Range.Value", [&] { cell.GetValue(); }},
      {"Range.Address", [&] { cell.Address(); }},
      {"Range.Row", [&] { cell.Row(); }},
      {"Range.ColumnsCount", [&] { cell.ColumnsCount(); }},
      {"Range.Cells", [&] { cell.Cells(2, 2); }},
      {"Range.EntireColumn", [&] { cell.EntireColumn(); }},
      {"Range.Activate", [&] { cell.Activate(); }},
  };
  for (const auto& [member, call] : calls) {
    // Armed with the header's defaults for count and stickiness; the test needs these to fail the
    // very next call and then disarm.
    dvp::faults::Arm(member, std::string("injected ") + member);
    try {
      call();
      ADD_FAILURE() << member << " did not fail";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.description(), std::string("injected ") + member);
    }
    // The repeat must succeed, which needs the first failure to have changed nothing: the menu
    // control, for one, must still be there to delete.
    EXPECT_NO_THROW(call()) << member << ": the fault was armed for one call only";
    // Clearing after each case keeps a fault that did not fire from reaching the next member.
    dvp::faults::ClearAll();
  }
  // The failed calls changed nothing.
  EXPECT_EQ(app.AddInsCount(), 1);
}

}  // namespace
