// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet application over a live headless Calc: documents, values, addresses, the
// selection, adding a sheet, refusing what cannot be written, and a Calc that dies or hangs.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>

#include "calc_docs.h"
#include "calc_test.h"
#include "dvp/ui.h"
#include "live_calc.h"
#include "quiet_view.h"

namespace {

namespace fs = std::filesystem;
using dvp::Value;

using dvtest::Bytes;

// A view whose range prompt gives one answer.
class AnswerView : public dvtest::QuietView {
 public:
  explicit AnswerView(std::string answer) : answer_(std::move(answer)) {}
  std::optional<std::string> InputRange(const std::string&, const std::string&) override { return answer_; }

 private:
  std::string answer_;
};

class CalcApp : public dvtest::CalcTest {};

TEST(CalcConnect, NoCalcOnThePipeSaysWhichPipe) {
  try {
    dvcalc::CalcApplication::Connect("dv-nobody-listens-here", "/tmp");
    FAIL() << "connected to nothing";
  } catch (const dvp::PlatformError& e) {
    EXPECT_NE(e.description().find("No Calc is listening on pipe 'dv-nobody-listens-here'"), std::string::npos)
        << e.description();
  }
}

TEST_F(CalcApp, ValuesUsedAreaAndAddressesOfTheLiveSheet) {
  const fs::path file = dir / "values.xlsx";
  dvtest::WriteWorkbook(file, 2, [](int s, const auto& set) {
    if (s == 2) {
      set(3, 2, Value(7.0));
      return;
    }
    set(1, 1, Value("ID"));
    set(2, 1, Value("P1"));
    set(2, 2, Value(481000.125));
    set(2, 3, Value("12"));            // a number stored as text stays text
    set(2, 4, Value(true));            // a truth value is a number in Calc
    set(40000, 30, Value("far"));      // beyond the first block read
  });
  auto book = Load(file);
  EXPECT_EQ(book->Name(), "values.xlsx");
  EXPECT_EQ(book->FullName(), file.string());
  ASSERT_EQ(book->SheetsCount(), 2);
  auto sheet = app->ActiveSheet();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->Name(), "Sheet1");
  EXPECT_EQ(app->ActiveWorkbook(), book);           // the hidden document, the one loaded last
  EXPECT_EQ(book->SheetNamed("SHEET2"), book->SheetAt(2));
  EXPECT_EQ(book->SheetNamed("nope"), nullptr);

  struct Case {
    int row, col;
    Value want;
  } cases[] = {{1, 1, Value("ID")}, {2, 1, Value("P1")},    {2, 2, Value(481000.125)}, {2, 3, Value("12")},
               {2, 4, Value(1.0)},  {3, 2, Value()},        {40000, 30, Value("far")}, {40001, 30, Value()},
               {1, 31, Value()},    {1048576, 16384, Value()}};
  for (const auto& c : cases) EXPECT_EQ(sheet->CellValue(c.row, c.col), c.want) << c.row << "," << c.col;
  EXPECT_EQ(sheet->LastUsedRow(), 40000);
  EXPECT_EQ(sheet->LastUsedColumn(), 30);
  EXPECT_EQ(book->SheetAt(2)->CellValue(3, 2), Value(7.0));
  EXPECT_THROW(sheet->CellValue(0, 1), dvp::PlatformError);
  EXPECT_THROW(book->SheetAt(3), dvp::PlatformError);

  // Addresses as our spreadsheet writes them, on Calc's sheets.
  dvp::xl::Range cols(sheet, 1, 2, dvp::xl::kMaxRows, 4);
  EXPECT_EQ(cols.Address(), "$B:$D");
  EXPECT_EQ(cols.Cells(252, 1).Address(false, false), "B252");
  EXPECT_EQ(sheet->ParseAddress("$B$2:$D$300")->Address(), "$B$2:$D$300");
}

TEST_F(CalcApp, TheRangePromptFollowsTheSelectionInCalc) {
  const fs::path file = dir / "sel.xlsx";
  dvtest::WriteWorkbook(file, 2, [](int, const auto& set) { dvtest::SurveyRows(20, set); });
  auto book = Load(file);
  auto sheet = book->ActiveSheet();

  struct Case {
    dvp::xl::Range pick;
    std::string address;
  } cases[] = {{dvp::xl::Range(sheet, 2, 2, 300, 4), "$B$2:$D$300"},
               {dvp::xl::Range(sheet, 1, 2, dvp::xl::kMaxRows, 4), "$B:$D"},
               {dvp::xl::Range(sheet, 7, 3, 7, 3), "$C$7"}};
  for (const auto& c : cases) {
    c.pick.Activate();   // as the user selects in Calc
    EXPECT_EQ(app->SelectionAddress(), c.address);
    EXPECT_EQ(sheet->Selection()->Address(), c.address);
    auto previous = dvp::ui::SetView(std::make_shared<AnswerView>(" Selection "));
    std::optional<dvp::xl::Range> got = app->InputBoxRange("prompt", "Data area");
    dvp::ui::SetView(previous);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Address(), c.address);
    EXPECT_EQ(got->Sheet(), sheet);
  }

  // Typed addresses, also on another sheet of the document; anything else cancels.
  struct Typed {
    std::string answer, address;
    int sheetIndex;
  } typed[] = {{"B:D", "$B:$D", 1}, {"=Sheet2!$A$1:$C$3", "$A$1:$C$3", 2}, {"'Sheet2'!C:E", "$C:$E", 2},
               {"Sheet9!A1", "", 0}, {"not an address", "", 0}};
  for (const auto& t : typed) {
    auto previous = dvp::ui::SetView(std::make_shared<AnswerView>(t.answer));
    std::optional<dvp::xl::Range> got = app->InputBoxRange("prompt", "Data area");
    dvp::ui::SetView(previous);
    if (t.address.empty()) {
      EXPECT_FALSE(got) << t.answer;
      continue;
    }
    ASSERT_TRUE(got) << t.answer;
    EXPECT_EQ(got->Address(), t.address);
    EXPECT_EQ(got->Sheet(), book->SheetAt(t.sheetIndex)) << t.answer;
  }
}

TEST_F(CalcApp, ARunKeepsToTheDocumentItStartedOn) {
  const fs::path first = dir / "first.xlsx", second = dir / "second.xlsx";
  dvtest::WriteWorkbook(first, 1, [](int, const auto& set) { dvtest::SurveyRows(10, set); });
  dvtest::WriteWorkbook(second, 1, [](int, const auto& set) { dvtest::SurveyRows(30, set); });
  auto book = Load(first);
  app->KeepTo(book);
  auto other = Load(second);   // opened later: Calc's latest document
  EXPECT_EQ(app->ActiveWorkbook(), book);
  // The user selects in the other document, then in the run's own: only the latter counts.
  dvp::xl::Range(other->ActiveSheet(), 1, 3, dvp::xl::kMaxRows, 5).Activate();
  EXPECT_EQ(app->SelectionAddress(), book->ActiveSheet()->Selection()->Address());
  dvp::xl::Range(book->ActiveSheet(), 2, 2, 5, 3).Activate();
  EXPECT_EQ(app->SelectionAddress(), "$B$2:$C$5");
  auto previous = dvp::ui::SetView(std::make_shared<AnswerView>("selection"));
  std::optional<dvp::xl::Range> got = app->InputBoxRange("prompt", "Data area");
  dvp::ui::SetView(previous);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Sheet()->Parent(), book);
  // The window the document is shown in: a headless Calc has none on any display.
  EXPECT_EQ(app->WindowOf(book).handle, 0u);
  // Once the run's document is closed there is none; letting go follows Calc again.
  app->CloseDocument(book);
  opened.erase(opened.begin());
  EXPECT_EQ(app->ActiveWorkbook(), nullptr);
  app->KeepTo(nullptr);
  EXPECT_EQ(app->ActiveWorkbook(), other);
}

TEST_F(CalcApp, AddedSheetIsInTheOpenDocumentAtOnceAndNothingIsSaved) {
  const fs::path file = dir / "add.xlsx";
  dvtest::WriteWorkbook(file, 1, [](int, const auto& set) { dvtest::SurveyRows(5, set); });
  const std::string before = Bytes(file);
  auto book = Load(file);
  ASSERT_TRUE(book->Saved());
  auto added = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  EXPECT_EQ(added->Name(), "Sheet2");
  EXPECT_EQ(book->ActiveSheet(), added);
  // Writes while the screen is not updated reach Calc together; a block and a lone cell.
  app->SetScreenUpdating(false);
  const int rows = 3000;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= 5; ++c) added->SetCellValue(r, c, c == 1 ? Value(std::string("P").append(std::to_string(r))) : Value(r + c * 0.5));
  added->SetCellValue(rows + 5, 9, Value("after"));
  app->SetScreenUpdating(true);
  EXPECT_EQ(added->CellValue(rows, 5), Value(rows + 2.5));

  // Another connection (as another program would see the document) reads the same.
  auto other = dvtest::LiveCalc::Get().Connect();
  auto seen = other->ActiveWorkbook();
  ASSERT_TRUE(seen);
  ASSERT_EQ(seen->SheetsCount(), 2);
  auto sheet2 = seen->SheetAt(2);
  EXPECT_EQ(sheet2->Name(), "Sheet2");
  EXPECT_EQ(sheet2->CellValue(1, 1), Value("P1"));
  EXPECT_EQ(sheet2->CellValue(1234, 3), Value(1234 + 1.5));
  EXPECT_EQ(sheet2->CellValue(rows + 5, 9), Value("after"));
  EXPECT_EQ(sheet2->LastUsedRow(), rows + 5);
  EXPECT_FALSE(seen->Saved());
  EXPECT_EQ(Bytes(file), before);
}

TEST_F(CalcApp, ReadOnlyOrProtectedDocumentsRefuseChangesAndKeepTheirData) {
  const fs::path file = dir / "guarded.xlsx";
  dvtest::WriteWorkbook(file, 1, [](int, const auto& set) { dvtest::SurveyRows(3, set); });
  // Protection as Calc reads it from a file (an independent writer of our fixture).
  const fs::path locked = dir / "locked.ods";
  const std::string make = "/usr/bin/python3 '" + std::string(std::getenv("DV_SOURCE_DIR")) +
                           "/tests/calc/make_protected_ods.py' '" + locked.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  const std::string lockedBefore = Bytes(locked);

  auto readOnly = Load(file, true);
  EXPECT_THROW(readOnly->AddSheetAfter(readOnly->SheetAt(1)), dvp::PlatformError);
  try {
    readOnly->SheetAt(1)->SetCellValue(2, 2, Value(1.0));
    ADD_FAILURE() << "wrote into a read-only document";
  } catch (const dvp::PlatformError& e) {
    EXPECT_NE(e.description().find("read-only"), std::string::npos) << e.description();
  }
  EXPECT_EQ(readOnly->SheetsCount(), 1);

  auto guarded = Load(locked);
  try {
    guarded->AddSheetAfter(guarded->SheetAt(1));
    ADD_FAILURE() << "added a sheet to a protected structure";
  } catch (const dvp::PlatformError& e) {
    EXPECT_NE(e.description().find("protected"), std::string::npos) << e.description();
  }
  EXPECT_THROW(guarded->SheetAt(1)->SetCellValue(1, 2, Value(1.0)), dvp::PlatformError);
  EXPECT_EQ(guarded->SheetsCount(), 1);
  app->ActiveWorkbook();   // what was read is read again
  EXPECT_EQ(guarded->SheetAt(1)->CellValue(1, 2), Value(481000.5));
  EXPECT_TRUE(guarded->Saved());
  EXPECT_EQ(Bytes(locked), lockedBefore);
}

// Last in this file: it stops the shared Calc and starts another.
TEST_F(CalcApp, ACalcThatHangsOrDiesGivesErrorsAndNeverAHang) {
  const fs::path file = dir / "dies.xlsx";
  dvtest::WriteWorkbook(file, 1, [](int, const auto& set) { dvtest::SurveyRows(3, set); });
  auto book = Load(file);
  opened.clear();
  auto& calc = dvtest::LiveCalc::Get();

  // A Calc that stops answering: the call returns after the time-out, later calls at once.
  auto quick = dvcalc::CalcApplication::Connect(calc.Pipe(), (dir / "excel").string(), std::chrono::seconds(2));
  ASSERT_TRUE(quick->ActiveWorkbook());
  ::kill(calc.Pid(), SIGSTOP);
  auto t0 = std::chrono::steady_clock::now();
  try {
    quick->ActiveWorkbook();
    ADD_FAILURE() << "a stopped Calc answered";
  } catch (const dvp::PlatformError& e) {
    EXPECT_NE(e.description().find("Calc does not answer on pipe '" + calc.Pipe() + "' (no reply within 2 s)"),
              std::string::npos) << e.description();
  }
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_LT(waited, std::chrono::seconds(10));
  EXPECT_GE(waited, std::chrono::milliseconds(1900));
  EXPECT_FALSE(quick->Connected());
  EXPECT_THROW(quick->ActiveSheet(), dvp::PlatformError);
  EXPECT_THROW(app->ActiveSheet(), dvp::PlatformError);   // the connection is gone for everyone
  ::kill(calc.Pid(), SIGCONT);

  // A Calc that was closed: every call fails at once and says so.
  app = calc.Connect();
  auto sheet = app->ActiveSheet();
  ASSERT_TRUE(sheet);
  dvcalc::StopCalc(calc.Pid());
  for (int round = 0; round < 2; ++round) {
    try {
      sheet->CellValue(1, 1);
      ADD_FAILURE() << "read from a closed Calc";
    } catch (const dvp::PlatformError& e) {
      EXPECT_NE(e.description().find("Calc is no longer reachable on pipe '" + calc.Pipe() + "'"), std::string::npos)
          << e.description();
    }
  }
  EXPECT_THROW(app->ActiveWorkbook(), dvp::PlatformError);
  calc.Restart();
  ASSERT_TRUE(calc.Error().empty()) << calc.Error();
}

}  // namespace
