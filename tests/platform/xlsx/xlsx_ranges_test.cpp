// SPDX-License-Identifier: GPL-3.0-or-later
// Column letters, addresses, address parsing and ranges of a worksheet.
#include <gtest/gtest.h>

#include "dvp/error.h"
#include "dvp/workbook_app.h"
#include "test_support/value_print.h"

using dvp::PlatformError;
using dvp::Value;
using namespace dvp::xl;

namespace {

struct Sheets {
  WorkbookApplication app{"/nonexistent"};
  std::shared_ptr<Workbook> book = app.NewWorkbook();
  std::shared_ptr<Worksheet> sheet = book->SheetAt(1);
};

// Columns count in base 26 with no zero digit: 28 is 1×26+2, so "AB"; 703 is 1×676+1×26+1, so
// "AAA"; 16384, the last column, is 24×676+6×26+4, so "XFD". Each case is checked in both
// directions.
TEST(ColumnLettersTest, LettersAndNumbersBothWays) {
  struct Case { int number; const char* letters; };
  for (Case c : {Case{1, "A"}, {26, "Z"}, {27, "AA"}, {28, "AB"}, {52, "AZ"}, {53, "BA"},
                 {702, "ZZ"}, {703, "AAA"}, {16384, "XFD"}}) {
    EXPECT_EQ(ColumnLetters(c.number), c.letters);
    EXPECT_EQ(ColumnNumber(c.letters), c.number);
  }
  // Parsing ignores letter case.
  EXPECT_EQ(ColumnNumber("ab"), 28);
  // Numbers outside 1..16384 give empty text rather than throwing; 16385 is one past "XFD".
  for (int bad : {0, -1, 16385}) EXPECT_EQ(ColumnLetters(bad), "") << bad;
  // Anything that is not one to three letters naming a column up to "XFD" gives 0, including a row
  // number, a dollar sign or a non-ASCII letter.
  for (const char* bad : {"", "XFE", "AAAA", "A1", "$A", "Ä"}) EXPECT_EQ(ColumnNumber(bad), 0) << bad;
}

TEST(RangeAddressTest, WrittenAsTheSpreadsheetWritesThem) {
  Sheets s;
  struct Case { int r1, c1, r2, c2; const char* absolute; const char* relative; };
  // A range over every row is written as columns ("E:E") and one over every column as rows
  // ("2:5"). The whole sheet takes the row form, a single cell has no colon, and swapped corners
  // give the same address as ordered ones.
  const Case cases[] = {
      {2, 1, 101, 5, "$A$2:$E$101", "A2:E101"},
      {7, 3, 7, 3, "$C$7", "C7"},
      {1, 5, kMaxRows, 5, "$E:$E", "E:E"},
      {1, 28, kMaxRows, 28, "$AB:$AB", "AB:AB"},
      {1, 2, kMaxRows, 4, "$B:$D", "B:D"},
      {1, kMaxColumns, kMaxRows, kMaxColumns, "$XFD:$XFD", "XFD:XFD"},
      {kMaxRows, kMaxColumns, kMaxRows, kMaxColumns, "$XFD$1048576", "XFD1048576"},
      {2, 1, 5, kMaxColumns, "$2:$5", "2:5"},
      {1, 1, kMaxRows, kMaxColumns, "$1:$1048576", "1:1048576"},
      {101, 5, 2, 1, "$A$2:$E$101", "A2:E101"},   // corners in any order
  };
  for (const Case& c : cases) {
    Range r(s.sheet, c.r1, c.c1, c.r2, c.c2);
    EXPECT_EQ(r.Address(), c.absolute);
    EXPECT_EQ(r.Address(false, false), c.relative);
  }
  Range c7(s.sheet, 7, 3, 7, 3);
  // The first flag makes the row absolute and the second the column; both default to true.
  EXPECT_EQ(c7.Address(false, true), "$C7");
  EXPECT_EQ(c7.Address(true, false), "C$7");
  // A whole column has no row part, so only the column's "$" is affected.
  EXPECT_EQ(c7.EntireColumn().Address(true, false), "C:C");
  EXPECT_EQ(Range(s.sheet, 2, 27, 9, 28).EntireColumn().Address(), "$AA:$AB");
}

TEST(RangeTest, OutsideTheSheetFails) {
  Sheets s;
  // Each corner is tried at zero and at one past the last row or column.
  for (auto [r1, c1, r2, c2] : {std::array{0, 1, 1, 1}, {1, 0, 1, 1}, {1, 1, kMaxRows + 1, 1},
                                {1, 1, 1, kMaxColumns + 1}})
    EXPECT_THROW(Range(s.sheet, r1, c1, r2, c2), PlatformError);
  EXPECT_THROW(s.sheet->Cells(0, 1), PlatformError);
  EXPECT_THROW(s.sheet->Cells(1, kMaxColumns + 1), PlatformError);
}

TEST(RangeTest, CellsAndColumnsCountFromTheTopLeftAndMayLeaveTheRange) {
  Sheets s;
  Range bd = *s.sheet->ParseAddress("B:D");
  EXPECT_EQ(bd.RowsCount(), kMaxRows);
  EXPECT_EQ(bd.ColumnsCount(), 3);
  EXPECT_EQ(bd.Row(), 1);
  EXPECT_EQ(bd.Column(), 2);
  EXPECT_EQ(bd.Cells(1, 1).Address(), "$B$1");
  EXPECT_EQ(bd.Cells(kMaxRows, 3).Address(), "$D$1048576");
  // Cells(i, j) is the cell at row Row()+i-1, column Column()+j-1, bounded only by the sheet: (5,
  // 4) on B:D is column 2+3, "E"; (2, 0) is column 1, "A".
  EXPECT_EQ(bd.Cells(5, 4).Address(), "$E$5");     // right of the range
  EXPECT_EQ(bd.Cells(2, 0).Address(), "$A$2");     // left of it
  EXPECT_EQ(bd.Columns(2).Address(), "$C:$C");
  // The largest int is refused instead of overflowing into a small, valid column.
  EXPECT_THROW(bd.Columns(2147483647), PlatformError);
  EXPECT_THROW(bd.Cells(kMaxRows + 1, 1), PlatformError);
  EXPECT_THROW(bd.Cells(1, -1), PlatformError);
  EXPECT_THROW(bd.Cells(2147483647, 1), PlatformError);   // no wrap-around

  Range b2d4 = *s.sheet->ParseAddress("B2:D4");
  EXPECT_EQ(b2d4.Cells(5, 1).Address(false, false), "B6");
  // Index 0 is one row above and one column left of the top-left, so on B2 it gives A1; -1 reaches
  // row 0 and throws.
  EXPECT_EQ(b2d4.Cells(0, 0).Address(false, false), "A1");
  EXPECT_THROW(b2d4.Cells(-1, 1), PlatformError);
  // RangeOf spans its two cells whatever order they come in.
  EXPECT_EQ(s.sheet->RangeOf(s.sheet->Cells(9, 4), s.sheet->Cells(2, 2)).Address(), "$B$2:$D$9");
}

TEST(ParseAddressTest, AcceptsA1ReferencesOfThisSheet) {
  Sheets s;
  struct Case { const char* text; const char* address; };
  // Accepted: any letter case, an optional "$" on each part, surrounding spaces, a leading "=",
  // reversed corners, and a prefix naming this sheet in any case, quoted or not.
  const Case good[] = {
      {"C7", "$C$7"}, {"$C$7", "$C$7"}, {"c$7", "$C$7"}, {"$A$2:$E$101", "$A$2:$E$101"},
      {"b:d", "$B:$D"}, {"$E:$E", "$E:$E"}, {"D:B", "$B:$D"}, {"E5:A1", "$A$1:$E$5"},
      {"2:5", "$2:$5"}, {"$2:$2", "$2:$2"}, {" B:D ", "$B:$D"}, {"=B:D", "$B:$D"},
      {"XFD1048576", "$XFD$1048576"}, {"Sheet1!B2:D9", "$B$2:$D$9"}, {"'sheet1'!A1", "$A$1"},
  };
  for (const Case& c : good) {
    auto r = s.sheet->ParseAddress(c.text);
    ASSERT_TRUE(r.has_value()) << c.text;
    EXPECT_EQ(r->Address(), c.address) << c.text;
  }
  // Refused: a lone column or row, row 0, positions past the sheet, a range with a missing or a
  // third part, another sheet, an unclosed quote, a workbook prefix, R1C1 notation and an inner
  // space.
  for (const char* bad : {"", "B", "5", "A0", "XFE1", "A1048577", "A1:", ":B", "A1:C", "1A", "$$A1",
                          "A$", "A1:B2:C3", "Other!A1", "'Sheet1!A1", "[Book1]Sheet1!A1", "R1C1", "A 1"})
    EXPECT_FALSE(s.sheet->ParseAddress(bad).has_value()) << bad;
}

TEST(RangeValueTest, CellsHoldEmptyNumberTextOrBoolean) {
  Sheets s;
  Range a1e1 = *s.sheet->ParseAddress("A1:E1");
  a1e1.SetValues({"ID", "X", "Y", "Z", "Description"});
  EXPECT_EQ(s.sheet->Cells(1, 5).GetValue(), Value("Description"));
  s.sheet->Cells(2, 2).SetValue(100.5);
  s.sheet->Cells(2, 3).SetValue(true);
  EXPECT_EQ(s.sheet->Cells(2, 2).GetValue(), Value(100.5));
  EXPECT_EQ(s.sheet->Cells(2, 3).GetValue(), Value(true));
  EXPECT_TRUE(s.sheet->Cells(2, 4).IsEmpty());
  // The last used row and column come from the farthest cells holding a value: row 2 from B2 and
  // C2, column 5 from E1.
  EXPECT_EQ(s.sheet->LastUsedRow(), 2);
  EXPECT_EQ(s.sheet->LastUsedColumn(), 5);
  // An empty text clears the cell, as entering nothing does.
  s.sheet->Cells(1, 5).SetValue("");
  EXPECT_TRUE(s.sheet->Cells(1, 5).IsEmpty());
  // With E1 cleared, "Z" in D1 is the rightmost value, so the used extent shrinks to column 4.
  EXPECT_EQ(s.sheet->LastUsedColumn(), 4);
  // A list shorter than the range fills the rest with #N/A; a block gets a value in every cell.
  s.sheet->ParseAddress("A5:C5")->SetValues({1, 2});
  EXPECT_EQ(s.sheet->Cells(5, 3).GetValue(), Value("#N/A"));
  s.sheet->ParseAddress("G1:H2")->SetValue(7);
  EXPECT_EQ(s.sheet->Cells(2, 8).GetValue(), Value(7));
  // The value of a range is that of its top-left cell; far cells of a whole column read fine.
  EXPECT_EQ(s.sheet->ParseAddress("B:D")->GetValue(), Value("X"));
  EXPECT_TRUE(s.sheet->ParseAddress("B:D")->Cells(kMaxRows, 3).IsEmpty());
}

TEST(RangeActivateTest, SelectsTheRangeAndActivatesItsSheet) {
  Sheets s;
  auto second = s.book->AddSheetAfter(s.sheet);
  s.book->Activate(s.sheet);
  Range r = *second->ParseAddress("A2:E101");
  // Activate makes the range's sheet active and sets its selection; the first sheet keeps its own
  // selection, A1.
  r.Activate();
  EXPECT_EQ(s.book->ActiveSheet(), second);
  ASSERT_TRUE(second->Selection().has_value());
  EXPECT_EQ(second->Selection()->Address(), "$A$2:$E$101");
  EXPECT_EQ(s.sheet->Selection()->Address(), "$A$1");
}

}  // namespace
