// SPDX-License-Identifier: GPL-3.0-or-later
// Defining the data area from the main window: the range prompt, the check of the picked columns,
// the labels, and what a second run and Cancel leave behind.
#include "RunHarness.h"

namespace {

using dvtest::Listed;
using dvtest::Lines;
using dvtest::RunTest;

// The "\\n" is a literal backslash-n, as the scripted view prints message text.
const char* const kThreeColumns =
    "[message] Dorvane | information | You must select 3 columns\\n(add a blank column for zero Z "
    "coordinates) -> OK";

class DataArea : public RunTest {};

TEST_F(DataArea, TypicalRequestFillsTheTableAndShowsThreeLines) {
  Survey(250);
  // Row 252 lies below the 250 points in rows 2 to 251; its text in B ends the data, and the
  // report names B252.
  Cell(252, 2, "n/a");   // text below the data
  Cell(252, 3, 5.0);
  std::string out = Run({"click hovSet", "answer range B:D", "show", "close"});
  EXPECT_NE(out.find("[prompt] Data area: B:D"), std::string::npos) << out;
  EXPECT_EQ(Listed(out, "Label7"),
            "  Label Label7 \"250 data points\\nPoint IDs/descriptions at columns: A/E\\nnon-numeric data "
            "at address: B252\"")
      << out;
  // The address widens the picked B:D to A and E, the ID and description columns, over the rows
  // read.
  EXPECT_NE(Listed(out, "Label3").find("\"$A$2:$E$251\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "Label3").find("tip=\"$A$2:$E$251\""), std::string::npos) << out;
  ASSERT_EQ(dv::PointCount, 250);
  // One more than PointCount: the records are used from index 1.
  ASSERT_EQ(dv::Points.size(), 251u);
  EXPECT_EQ(dv::Points[1].ID, "P1");
  EXPECT_DOUBLE_EQ(dv::Points[1].X, 1001);
  // Point 250 has Y = 2000 + 250/2 = 2125 and Z = 10 + 250/4 = 72.5, as Survey writes them.
  EXPECT_DOUBLE_EQ(dv::Points[250].Y, 2125);
  EXPECT_DOUBLE_EQ(dv::Points[250].Z, 72.5);
  EXPECT_EQ(dv::Points[250].Description, "pt 250");
  ASSERT_TRUE(dv::DataArea);
  EXPECT_EQ(dv::DataArea->Address(), "$A$2:$E$251");
  EXPECT_TRUE(excel->DisplayAlerts());
  // The data area is selected in the worksheet.
  auto sel = sheet->Selection();
  ASSERT_TRUE(sel);
  EXPECT_EQ(sel->Address(), "$A$2:$E$251");
  EXPECT_TRUE(Lines(out, "[message]").empty()) << out;

  // A second run shows the first run's data area by its address.
  std::string second = Run({"show", "close"});
  // Label7 shows the address of the kept area instead of the counts of the first run.
  EXPECT_EQ(Listed(second, "Label7"), "  Label Label7 \"$A$2:$E$251\"") << second;
  EXPECT_EQ(dv::PointCount, 250);
}

TEST_F(DataArea, SingleCellOrCancelLeavesEverythingAsItWas) {
  Survey(3);
  Run({"click hovSet", "answer range B:D", "close"});
  ASSERT_EQ(dv::PointCount, 3);
  // A single cell and a cancelled prompt both leave the earlier area, its points and its label
  // untouched.
  for (const char* answer : {"answer range C7", "answer range cancel"}) {
    std::string out = Run({"click hovSet", answer, "show", "close"});
    EXPECT_TRUE(Lines(out, "[message]").empty()) << out;
    EXPECT_EQ(dv::PointCount, 3) << answer;
    ASSERT_TRUE(dv::DataArea) << answer;
    EXPECT_EQ(dv::DataArea->Address(), "$A$2:$E$4");
    EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"$A$2:$E$4\"") << out;
    EXPECT_TRUE(excel->DisplayAlerts()) << answer;
  }
}

TEST_F(DataArea, RefusalsClearTheDataArea) {
  struct Case {
    const char* range;
    const char* message;
  } cases[] = {
      {"B:C", kThreeColumns},
      {"A:D", kThreeColumns},
      {"$G$1:$I$40", "[message] Dorvane | information | Selected columns do not contain X Y Z numeric data -> OK"},
      // Row positions are 16-bit: a search past row 32,767 ends in the error path, which says
      // what the check found.
      {"G:I",
       "[message] Dorvane | exclamation | Error in CheckRange2: Overflow\\n(no row of X Y Z numbers in the first "
       "32767 rows of G:I; they are blank) -> OK"},
      // What the check found is said after the message.
      {"$K$1:$M$9",
       "[message] Dorvane | information | Selected columns do not contain X Y Z numeric data\\n(K2 holds the text "
       "\"12.5\" (a number stored as text)) -> OK"},
  };
  Survey(5);
  // K holds numbers stored as text under an "X" heading, L holds numbers and M stays blank.
  Cell(1, 11, "X"), Cell(2, 11, "12.5"), Cell(2, 12, 3.0), Cell(3, 11, "13.5"), Cell(3, 12, 4.0);
  for (const auto& c : cases) {
    // Each case starts from a valid 5-point area, so the test shows that the refusal clears it.
    Run({"click hovSet", "answer range B:D", "close"});
    ASSERT_EQ(dv::PointCount, 5);
    std::string out = Run({"click hovSet", std::string("answer range ") + c.range, "show", "close"});
    EXPECT_EQ(Lines(out, "[message]"), std::vector<std::string>{c.message}) << c.range;
    EXPECT_FALSE(dv::DataArea) << c.range;
    EXPECT_EQ(dv::PointCount, 0);
    // Only the unused slot 0 remains.
    EXPECT_EQ(dv::Points.size(), 1u);
    EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"Unspecified data area\"") << out;
    EXPECT_EQ(Listed(out, "Label3"), "  Label Label3 \"\"") << out;
  }
}

TEST_F(DataArea, WhereTheDataStartsAndEnds) {
  // Numbers stored as text: skipped as headings above the data, ending it inside.
  Cell(1, 2, "X"), Cell(1, 3, "Y");
  // Row 2 is skipped as a heading because its X and Y are text; the data starts at row 3.
  Cell(2, 2, "100"), Cell(2, 3, "200"), Cell(2, 4, 1.0);     // text that looks numeric
  // The blank Z is read as 0, and column A is blank, so the ID is empty.
  Cell(3, 2, 101.0), Cell(3, 3, 201.0);                        // blank Z
  Cell(4, 2, 102.0), Cell(4, 3, 202.0), Cell(4, 4, 3.0);
  // The text "203" in C5 ends the data after rows 3 and 4, giving 2 points.
  Cell(5, 2, 103.0), Cell(5, 3, "203"), Cell(5, 4, 4.0);
  std::string out = Run({"click hovSet", "answer range B:D", "show", "close"});
  EXPECT_EQ(dv::PointCount, 2);
  EXPECT_EQ(dv::DataArea->Address(), "$A$3:$E$4");
  EXPECT_DOUBLE_EQ(dv::Points[1].Z, 0);
  EXPECT_EQ(dv::Points[1].ID, "");
  EXPECT_EQ(Listed(out, "Label7"),
            "  Label Label7 \"2 data points\\nPoint IDs/descriptions at columns: A/E\\nnon-numeric data at "
            "address: C5\"");

  // A Z cell holding text ends the data at that row; a blank X ends it without a report.
  Cell(5, 3, 203.0), Cell(5, 4, "deep");
  // D5 now holds text, so the reading stops at D5 with 2 points.
  out = Run({"click hovSet", "answer range $B$3:$D$9", "show", "close"});
  EXPECT_EQ(dv::PointCount, 2);
  EXPECT_NE(Listed(out, "Label7").find("non-numeric data at address: D5"), std::string::npos) << out;
  Cell(5, 4, 4.0);
  // With D5 numeric, rows 3 to 5 are read; blank row 6 ends the data and no address is reported.
  out = Run({"click hovSet", "answer range $B$3:$D$9", "show", "close"});
  EXPECT_EQ(dv::PointCount, 3);
  EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"3 data points\\nPoint IDs/descriptions at columns: A/E\"");
}

TEST_F(DataArea, TheHostIsToldWhereTheReadingStopped) {
  // Each case on a sheet of its own: points in rows 2 to 5 of B:D, then what stops the reading.
  struct Case {
    std::vector<std::tuple<int, int, dvp::Value>> cells;
    const char* range;
    std::string report;
  } cases[] = {
      {{{6, 2, true}, {6, 3, 1.0}, {7, 2, 1.0}, {7, 3, 2.0}, {9, 4, 3.0}},
       "B:D",
       "!B2:D5: 4 points; the reading stopped at B6, which holds the Boolean value TRUE; 3 rows from 6 to 9 hold "
       "values that were not read\n"},
      {{{6, 2, 7.0}, {6, 3, "#N/A"}},
       "B:D",
       "!B2:D5: 4 points; the reading stopped at C6, which holds the error value #N/A; 1 row (6) holds values "
       "that were not read\n"},
      {{{6, 2, 7.0}, {6, 3, 8.0}, {6, 4, "2024-01-05"}},
       "B:D",
       "!B2:D5: 4 points; the reading stopped at D6, which holds the text \"2024-01-05\"; 1 row (6) holds values "
       "that were not read\n"},
      // A blank X or Y with points below: those points are not read.
      {{{7, 2, 1.0}, {7, 3, 2.0}, {8, 2, 1.0}, {8, 3, 2.0}},
       "B:D",
       "!B2:D5: 4 points; the reading stopped at B6, which is blank; 2 rows from 7 to 8 hold values that were not "
       "read\n"},
      // Nothing left out: no report.
      {{{6, 5, "a description below"}}, "B:D", ""},
      {{{6, 2, "total"}}, "$B$2:$D$5", ""},
  };
  for (const Case& c : cases) {
    // Discards any report left by an earlier run.
    dv::TakeDataAreaReport();
    auto s = book->AddSheetAfter(sheet);
    // Rows 2 to 5 get X = 10r and Y = 20r, e.g. row 5 gives 50 and 100.
    for (int r = 2; r <= 5; ++r) s->SetCellValue(r, 2, 10.0 * r), s->SetCellValue(r, 3, 20.0 * r);
    for (const auto& [row, col, v] : c.cells) s->SetCellValue(row, col, v);
    // The workbook is switched back to the first sheet, so the picked range must name the other
    // sheet.
    book->Activate(sheet);
    Run({"click hovSet", "answer range " + s->Name() + "!" + c.range, "close"});
    ASSERT_EQ(dv::PointCount, 4) << c.report;
    // Each expected report begins with "!", so the sheet name is prepended to it.
    EXPECT_EQ(dv::TakeDataAreaReport(), c.report.empty() ? "" : s->Name() + c.report);
  }
}

TEST_F(DataArea, XInColumnAHasNoIdColumn) {
  const char* descriptions[] = {"", "d1", "d2", "d3", "d4"};
  for (int r = 1; r <= 4; ++r) {
    // descriptions[0] is never used; rows 1 to 4 take entries 1 to 4.
    Cell(r, 1, 10.0 * r), Cell(r, 2, 20.0 * r), Cell(r, 3, 1.0 * r), Cell(r, 4, descriptions[r]);
  }
  std::string out = Run({"click hovSet", "answer range A:C", "show", "close"});
  ASSERT_EQ(dv::PointCount, 4);
  // Row 1 holds numbers, so the data starts there; with X in A there is no ID column, and the
  // description column is D, the one after Z.
  EXPECT_EQ(dv::DataArea->Address(), "$A$1:$D$4");
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(dv::Points[k].ID, "");
  EXPECT_EQ(dv::Points[4].Description, "d4");
  EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"4 data points\\nPoint IDs/descriptions at columns: -/D\"");
}

TEST_F(DataArea, PickOnAnotherSheetReadsThatSheet) {
  Survey(2);
  auto second = book->AddSheetAfter(sheet);
  // Only row 5 of C:E is filled on the second sheet, so one point is read.
  second->SetCellValue(5, 3, 7.0), second->SetCellValue(5, 4, 8.0), second->SetCellValue(5, 5, 9.0);
  book->Activate(sheet);
  Run({"click hovSet", "answer range " + second->Name() + "!C:E", "close"});
  ASSERT_EQ(dv::PointCount, 1);
  EXPECT_DOUBLE_EQ(dv::Points[1].X, 7);
  EXPECT_EQ(dv::DataArea->Sheet(), second);
}

TEST_F(DataArea, AFailingCellReadIsReportedAndResets) {
  Survey(10);
  Run({"click hovSet", "answer range B:D", "close"});
  ASSERT_EQ(dv::PointCount, 10);
  // Arms a failure of cell reads with "Automation error", so the second pick fails inside the
  // range check.
  dvp::faults::Arm("Range.Value", "Automation error", 5, true);
  std::string out = Run({"click hovSet", "answer range B:D", "show", "close"});
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | exclamation | Error in CheckRange2: Automation error -> OK"});
  EXPECT_FALSE(dv::DataArea);
  EXPECT_EQ(dv::PointCount, 0);
  EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"Unspecified data area\"");
  dvp::faults::ClearAll();
  // Checks that alerts are back on after the failed read.
  EXPECT_TRUE(excel->DisplayAlerts());
}

TEST_F(DataArea, ExportWithoutDataAreaIsRefused) {
  // Export needs a data area, and a fresh fixture has none.
  std::string out = Run({"click hovExport", "close"});
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | information | Unspecified data area -> OK"});
}

TEST_F(DataArea, CancelForgetsTheRecordsAndTheirArea) {
  Survey(4);
  // Cancel after a successful pick drops both the points and the area.
  Run({"click hovSet", "answer range B:D", "click hovCancel"});
  EXPECT_EQ(dv::PointCount, 0);
  EXPECT_FALSE(dv::DataArea);
  EXPECT_EQ(dv::Points.size(), 1u);
  std::string out = Run({"show", "click hovExport", "close"});
  EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"Unspecified data area\"");
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | information | Unspecified data area -> OK"});
}

}  // namespace
