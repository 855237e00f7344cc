// SPDX-License-Identifier: GPL-3.0-or-later
// Workbook files: .xlsx read (made by an independent writer, and made by hand with the cases
// that writer does not produce), .csv read and write, .xlsx round trips, the independent reader
// on our files, and saves that fail.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "dvp/error.h"
#include "dvp/workbook_app.h"
#include "comma_locale.h"
#include "test_support/temp_folder.h"
#include "test_support/value_print.h"
#include "test_support/zip_parts.h"
#include "xlsx/csv_file.h"
#include "xlsx/workbook_model.h"

using dvp::PlatformError;
using dvp::Value;
using namespace dvp::xl;
using dvtest::WriteZip;

namespace {

// The namespace of the spreadsheet parts; every hand-made part below declares it.
const char* kMainNs = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* kRelNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// The prefix of relationship types; each part's type name is appended to it.
const std::string kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A complete package built by hand with the cases an ordinary writer leaves out: an absolute
// target in the root relationship, a chart sheet among the tabs, and rId3 reaching
// worksheets/sheet2.xml through "./" and ".." segments.
std::map<std::string, std::string> HandMadeParts() {
  std::map<std::string, std::string> p;
  p["_rels/.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" + kRelType + "officeDocument\" Target=\"/xl/workbook.xml\"/>"
      "</Relationships>";
  p["xl/workbook.xml"] = std::string("<workbook xmlns=\"") + kMainNs + "\" xmlns:r=\"" + kRelNs + "\">"
      "<bookViews><workbookView activeTab=\"2\"/></bookViews><sheets>"
      "<sheet name=\"Cached\" sheetId=\"1\" r:id=\"rId1\"/>"
      "<sheet name=\"Chart1\" sheetId=\"2\" r:id=\"rId2\"/>"
      "<sheet name=\"Prefixed\" sheetId=\"3\" r:id=\"rId3\"/>"
      "</sheets></workbook>";
  p["xl/_rels/workbook.xml.rels"] =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" + kRelType + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" + kRelType + "chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" + kRelType + "worksheet\" Target=\"./worksheets/../worksheets/sheet2.xml\"/>"
      "<Relationship Id=\"rId4\" Type=\"" + kRelType + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "</Relationships>";
  // Four shared strings, indexed 0 to 3 by the sheets: a plain one, rich runs joined into "Hello
  // World" with the phonetic run left out, spaces kept under xml:space, and _xHHHH_ escapes where
  // _x005F_ escapes the underscore itself, so the text "_x0041_" survives.
  p["xl/sharedStrings.xml"] = std::string("<sst xmlns=\"") + kMainNs + "\">"
      "<si><t>plain</t></si>"
      "<si><r><t xml:space=\"preserve\">Hello </t></r><r><rPr><b/></rPr><t>World</t></r>"
      "<rPh sb=\"0\" eb=\"1\"><t>phonetic</t></rPh></si>"
      "<si><t xml:space=\"preserve\">  padded  </t></si>"
      "<si><t>Tab_x0009_here _x005F_x0041_ &amp;&lt;</t></si>"
      "</sst>";
  // No dimension element; formulas with cached values; cells and rows without positions.
  p["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>"
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"inlineStr\"><is><t>inline</t></is></c><c r=\"D1\" t=\"b\"><v>1</v></c>"
      "<c r=\"E1\" t=\"b\"><v>0</v></c></row>"
      "<row r=\"3\"><c r=\"A3\"><f>1+1</f><v>2</v></c><c r=\"B3\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c>"
      "<c r=\"C3\" t=\"e\"><f>NA()</f><v>#N/A</v></c><c r=\"D3\"><v>1.5E-3</v></c><c r=\"E3\" s=\"1\"/></row>"
      "<row><c><v>42</v></c><c t=\"s\"><v>2</v></c><c t=\"inlineStr\"><is><r><t>in</t></r><r><t>line</t></r></is></c></row>"
      "<row r=\"7\"><c r=\"AB7\" t=\"s\"><v>3</v></c><c r=\"XFD7\"><v>-3.25</v></c></row>"
      "</sheetData></worksheet>";
  // The main namespace under an x: prefix, and a cell in the last row, B1048576.
  p["xl/worksheets/sheet2.xml"] = std::string("<x:worksheet xmlns:x=\"") + kMainNs + "\"><x:sheetData>"
      "<x:row r=\"1048576\"><x:c r=\"B1048576\" t=\"s\"><x:v>0</x:v></x:c></x:row>"
      "</x:sheetData></x:worksheet>";
  return p;
}

TEST(XlsxReadTest, HandMadeWorkbookWithEveryKindOfCell) {
  dvtest::TempFolder tmp;
  std::string path = tmp.Path("hand.xlsx");
  WriteZip(path, HandMadeParts());
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  ASSERT_EQ(book->SheetsCount(), 2);   // the chart sheet holds no cells
  EXPECT_EQ(book->SheetAt(1)->Name(), "Cached");
  EXPECT_EQ(book->SheetAt(2)->Name(), "Prefixed");
  // activeTab="2" is the third tab when the chart sheet is counted, so Prefixed is active even
  // though it is the second sheet read.
  EXPECT_EQ(app.ActiveSheet()->Name(), "Prefixed");
  // A workbook that has just been read counts as saved.
  EXPECT_TRUE(book->Saved());
  auto s = book->SheetAt(1);
  struct Case { const char* cell; Value v; };
  // Row 4 is the row without r that follows row 3, and its cells fill A, B and C in turn; A2 lies
  // in a row the file omits, and E3 carries only a style, so both read as empty.
  const Case cases[] = {
      {"A1", "plain"}, {"B1", "Hello World"}, {"C1", "inline"}, {"D1", true}, {"E1", false},
      {"A3", 2}, {"B3", "ab"}, {"C3", "#N/A"}, {"D3", 0.0015}, {"E3", Value()},
      {"A4", 42}, {"B4", "  padded  "}, {"C4", "inline"},
      {"AB7", "Tab\there _x0041_ &<"}, {"XFD7", -3.25}, {"A2", Value()},
  };
  for (const Case& c : cases) EXPECT_EQ(s->ParseAddress(c.cell)->GetValue(), c.v) << c.cell;
  // kMaxRows is row 1048576, so this reads the one cell of sheet2.xml through its x: prefixed
  // elements.
  EXPECT_EQ(book->SheetAt(2)->Cells(kMaxRows, 2).GetValue(), Value("plain"));
}

TEST(XlsxReadTest, BrokenFilesFailWithAPlatformError) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  // The inner try checks the error number and rethrows, so EXPECT_THROW still sees the
  // PlatformError.
  EXPECT_THROW(
      try { app.OpenWorkbook(tmp.Path("missing.xlsx")); } catch (const PlatformError& e) {
        EXPECT_EQ(e.number(), dvp::errnum::kFileNotFound);
        throw;
      },
      PlatformError);
  // Neither a file that is not a zip archive nor a .txt file opens.
  dvtest::WriteFile(tmp.Path("text.xlsx"), "not a zip archive");
  EXPECT_THROW(app.OpenWorkbook(tmp.Path("text.xlsx")), PlatformError);
  dvtest::WriteFile(tmp.Path("points.txt"), "P1 1 2 3\n");
  EXPECT_THROW(app.OpenWorkbook(tmp.Path("points.txt")), PlatformError);

  // Builds a copy of the hand-made package with one part replaced, or removed when `content` is
  // empty, and expects the open to fail.
  auto broken = [&](const char* name, const std::string& part, const std::string& content) {
    auto parts = HandMadeParts();
    if (content.empty()) parts.erase(part);
    else parts[part] = content;
    WriteZip(tmp.Path(name), parts);
    EXPECT_THROW(app.OpenWorkbook(tmp.Path(name)), PlatformError) << name;
  };
  broken("noworkbook.xlsx", "xl/workbook.xml", "");
  broken("nosheet.xlsx", "xl/worksheets/sheet1.xml", "");
  broken("badxml.xlsx", "xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>");
  // Shared string index 99 is past the four strings the table holds.
  broken("badstring.xlsx", "xl/worksheets/sheet2.xml",
         std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c>"
         "</row></sheetData></worksheet>");
  // XFE is one column past XFD, the last one.
  broken("badref.xlsx", "xl/worksheets/sheet2.xml",
         std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c>"
         "</row></sheetData></worksheet>");
  // None of the failed opens leaves a workbook in the application.
  EXPECT_EQ(app.WorkbooksCount(), 0);
}

TEST(XlsxReadTest, DamagedPartsAreRefusedWithWhereAndWhy) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  // The opening of a worksheet part, which each case completes.
  const std::string open = std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>";
  struct Case {
    const char* part;
    std::string content, why;
  } cases[] = {
      {"xl/worksheets/sheet1.xml", open + "<row r=\"1\"><c r=\"A1\"><v>1</v></c>\n<row></sheetData></worksheet>",
       "xl/worksheets/sheet1.xml: mismatched tag at line 2, column 8"},
      // Entities of a document type declaration are how a small file grows into a huge one.
      {"xl/worksheets/sheet1.xml",
       "<!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>" + open +
           "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row></sheetData></worksheet>",
       "xl/worksheets/sheet1.xml: it has a document type declaration, which workbook parts never have"},
      {"xl/sharedStrings.xml", std::string("<sst xmlns=\"") + kMainNs + "\"><si><t>a</si></sst>",
       "xl/sharedStrings.xml: mismatched tag at line 1, column "},
      {"xl/worksheets/sheet1.xml", open + "<row r=\"1048577\"/></sheetData></worksheet>",
       "row number out of the sheet in xl/worksheets/sheet1.xml"},
      {"xl/worksheets/sheet1.xml", open + "<row r=\"2x\"/></sheetData></worksheet>",
       "row number out of the sheet in xl/worksheets/sheet1.xml"},
  };
  for (const Case& c : cases) {
    auto parts = HandMadeParts();
    parts[c.part] = c.content;
    WriteZip(tmp.Path("damaged.xlsx"), parts);
    try {
      app.OpenWorkbook(tmp.Path("damaged.xlsx"));
      ADD_FAILURE() << "read: " << c.why;
    } catch (const PlatformError& e) {
      // rfind at position 0 can only match at the start, so this checks that the description
      // begins with the file, the fixed wording and the reason, and allows more text after it.
      EXPECT_EQ(e.description().rfind("'" + tmp.Path("damaged.xlsx") + "' is not a valid .xlsx workbook: " + c.why, 0), 0u)
          << e.description();
    }
  }
}

// A part the archive lists but that cannot be opened: the workbook is refused naming that part,
// and nothing is left half-closed behind it.
TEST(XlsxReadTest, PartThatCannotBeOpenedIsRefusedByName) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  const std::string name = "xl/worksheets/sheet1.xml";
  WriteZip(tmp.Path("damaged.xlsx"), HandMadeParts());
  // The archive is written first and then edited as raw bytes, since WriteZip writes no encrypted
  // entries.
  std::string bytes = dvtest::ReadFile(tmp.Path("damaged.xlsx"));
  // The part's entry in the archive's directory (signature, then 42 bytes of fields, then the
  // name) is marked encrypted, as a package someone protected with a password outside the
  // spreadsheet program would be: flags are the two bytes after the signature and two versions.
  const std::size_t name_at = bytes.rfind(name);
  ASSERT_EQ(bytes.compare(name_at - 46, 4, "PK\1\2", 4), 0);
  // Setting bit 0 of the low flags byte is the encrypted mark; rfind finds the directory's copy of
  // the name, which comes after the local header's copy.
  bytes[name_at - 46 + 8] |= 1;
  dvtest::WriteFile(tmp.Path("damaged.xlsx"), bytes);
  try {
    app.OpenWorkbook(tmp.Path("damaged.xlsx"));
    ADD_FAILURE() << "a workbook with a damaged part was read";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.description().rfind("'" + tmp.Path("damaged.xlsx") + "' is not a valid .xlsx workbook: " + name +
                                       ": it is encrypted (protected with a password)", 0),
              0u)
        << e.description();
  }
  // The refused workbook is not left open.
  EXPECT_EQ(app.WorkbooksCount(), 0);
}

// A sheet larger than the pieces it is read in, and what the reader notes beside the values: a
// formula whose result the file does not hold, and merged cells.
TEST(XlsxReadTest, LargeSheetAndWhatIsNoValue) {
  dvtest::TempFolder tmp;
  auto parts = HandMadeParts();
  std::string rows;
  const int kRows = 40000;   // about 3 MB of XML
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    // Each row gives A as rich inline text "P" plus the row number, B as the row number plus
    // 0.125, and C as shared string r % 4.
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><r><t>P</t></r><r><t>" + n +
            "</t></r></is></c><c r=\"B" + n + "\"><v>" + n + ".125</v></c><c r=\"C" + n + "\" t=\"s\"><v>" +
            std::to_string(r % 4) + "</v></c></row>";
  }
  // Row 40001 holds the note cases: formulas with no value or an empty value, and text formulas
  // with an empty and a non-empty result.
  rows += "<row r=\"40001\"><c r=\"B40001\"><f>A1*2</f></c><c r=\"C40001\"><f>A1*3</f><v></v></c>"
          "<c r=\"D40001\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"E40001\" t=\"str\"><f>A1</f><v>x</v></c></row>";
  parts["xl/worksheets/sheet1.xml"] = std::string("<worksheet xmlns=\"") + kMainNs + "\"><sheetData>" + rows +
                                      "</sheetData><mergeCells count=\"1\"><mergeCell ref=\"F2:H3\"/></mergeCells>"
                                      "</worksheet>";
  WriteZip(tmp.Path("large.xlsx"), parts);
  WorkbookApplication app(tmp.Dir().string());
  // The sheet read here is the replaced sheet1.xml, the first sheet.
  auto s = app.OpenWorkbook(tmp.Path("large.xlsx"))->SheetAt(1);
  for (int r : {1, 2, 12345, kRows}) {
    EXPECT_EQ(s->CellValue(r, 1), Value("P" + std::to_string(r))) << r;
    EXPECT_EQ(s->CellValue(r, 2), Value(r + 0.125)) << r;
  }
  // 40000 % 4 is 0, so the last row's C cell is shared string 0, "plain".
  EXPECT_EQ(s->CellValue(kRows, 3), Value("plain"));
  // The formula row counts as used even though two of its cells hold no value.
  EXPECT_EQ(s->LastUsedRow(), kRows + 1);
  struct Case {
    int row, col;
    const char* note;
  } cases[] = {
      {kRows + 1, 2, "holds a formula whose result the file does not hold"},
      {kRows + 1, 3, "holds a formula whose result the file does not hold"},
      {kRows + 1, 4, ""},   // a stored empty text is a result
      {kRows + 1, 5, ""},   // a value
      {2, 6, ""},           // the merged block's own cell
      {3, 8, "is part of the merged cells F2:H3"},
      {4, 8, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(s->CellNote(c.row, c.col).substr(0, std::strlen(c.note)), c.note) << c.row << "," << c.col;
}

TEST(CsvNumberTest, OnlyWholeDecimalNumbersAreNumbers) {
  struct Case { const char* field; std::optional<double> number; };
  const Case cases[] = {
      {"12", 12}, {"-0.5", -0.5}, {".5", 0.5}, {"5.", 5}, {"+7", 7}, {"0", 0}, {"0.25", 0.25},
      {"1e3", 1000}, {"1E-3", 0.001}, {"-2.5e+2", -250}, {"1234567.891", 1234567.891},
      {"007", std::nullopt}, {" 12 ", std::nullopt}, {"12 ", std::nullopt}, {"1,5", std::nullopt},
      {"12a", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt},
      {"1e", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt}, {"", std::nullopt},
      {"1e400", std::nullopt}, {"--1", std::nullopt}, {"1 000", std::nullopt},
  };
  // CsvNumber returns no value for a field that is not a whole decimal number: leading zeros as in
  // 007, spaces, a decimal comma, hex, inf and nan, an exponent without digits, and 1e400, which
  // overflows, all stay text.
  for (const Case& c : cases) EXPECT_EQ(CsvNumber(c.field), c.number) << '"' << c.field << '"';
}

TEST(CsvReadTest, QuotedFieldsNumbersAndTexts) {
  dvtest::TempFolder tmp;
  // The brackets in the file name show how the sheet name is made: the extension is dropped and
  // the brackets become underscores.
  std::string path = tmp.Path("survey [north].csv");
  // Rows end in CRLF or LF alike; a quoted field may hold a CRLF and doubled quotes; the empty
  // line becomes an empty row 4; and the last line has no line end.
  dvtest::WriteFile(path,
                    "\xEF\xBB\xBFID,X,Y,Z,Description\r\n"
                    "P1,100.5,200.25,12,\"manhole, north \"\"A\"\"\"\r\n"
                    "007,1e3,\" 12 \",,\"two\r\nlines\"\n"
                    "\n"
                    "P4,\"3.5\",-1,,\n"
                    "last,\"\",x\"y\"");
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  ASSERT_EQ(book->SheetsCount(), 1);
  auto s = app.ActiveSheet();
  EXPECT_EQ(s->Name(), "survey _north_");
  struct Case { const char* cell; Value v; };
  // Quotes decide nothing about type: quoted 3.5 becomes a number, quoted " 12 " stays text
  // because of its spaces, and an unquoted x"y" keeps its quotes. The leading bytes of the file do
  // not reach A1.
  const Case cases[] = {
      {"A1", "ID"}, {"E1", "Description"}, {"B2", 100.5}, {"D2", 12}, {"E2", "manhole, north \"A\""},
      {"A3", "007"}, {"B3", 1000}, {"C3", " 12 "}, {"D3", Value()}, {"E3", "two\r\nlines"},
      {"A4", Value()}, {"A5", "P4"}, {"B5", 3.5}, {"C5", -1}, {"E5", Value()},
      {"A6", "last"}, {"B6", Value()}, {"C6", "x\"y\""}, {"A7", Value()},
  };
  for (const Case& c : cases) EXPECT_EQ(s->ParseAddress(c.cell)->GetValue(), c.v) << c.cell;
  // Row 6 is the last line, which is read even though it has no line end.
  EXPECT_EQ(s->LastUsedRow(), 6);
  EXPECT_TRUE(app.IsNumber(s->Cells(2, 2).GetValue()));
  EXPECT_FALSE(app.IsNumber(s->Cells(3, 1).GetValue()));   // text that looks numeric is text
}

TEST(CsvReadTest, TextAsWrittenOrRefusedWithTheLine) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  // A file of the Windows code page keeps its characters.
  dvtest::WriteFile(tmp.Path("latin.csv"), "ID,X,Desc\r\nP1,1,caf\xE9 \x80\r\n");
  auto s = app.OpenWorkbook(tmp.Path("latin.csv"))->SheetAt(1);
  // The bytes that are not UTF-8 are read as Windows-1252 and stored in their UTF-8 form.
  EXPECT_EQ(s->Cells(2, 3).GetValue(), Value("caf\xC3\xA9 \xE2\x82\xAC"));

  struct Case {
    const char* name;
    std::string content, why;
  } cases[] = {
      // A quote never closed would swallow every row after it into one cell.
      {"quote.csv", "ID,X\nP1,\"1\nP2,2\nP3,3\n", "is not a valid .csv file: the quote that opens a field in line 2 is "
                                                "never closed"},
      {"bytes.csv", "ID,X\r\nP1,\x81\r\n", "cannot be read as text: line 2 holds the byte 81, which is a character "
                                           "neither in UTF-8 nor in Windows-1252"},
  };
  for (const Case& c : cases) {
    dvtest::WriteFile(tmp.Path(c.name), c.content);
    try {
      app.OpenWorkbook(tmp.Path(c.name));
      ADD_FAILURE() << "read: " << c.name;
    } catch (const PlatformError& e) {
      // The whole description is compared: the quoted path, then the reason with its line number.
      EXPECT_EQ(e.description(), "'" + tmp.Path(c.name) + "' " + c.why);
    }
  }
}

TEST(CsvReadTest, SemicolonSeparatedFile) {
  dvtest::TempFolder tmp;
  std::string path = tmp.Path("semi.csv");
  // Fields split at semicolons here, and the comma in "2,5" is no decimal point, so that field
  // stays text.
  dvtest::WriteFile(path, "P1;1.5;\"a;b\"\nP2;2,5;x\n");
  WorkbookApplication app(tmp.Dir().string());
  auto s = app.OpenWorkbook(path)->SheetAt(1);
  EXPECT_EQ(s->Cells(1, 2).GetValue(), Value(1.5));
  EXPECT_EQ(s->Cells(1, 3).GetValue(), Value("a;b"));
  EXPECT_EQ(s->Cells(2, 2).GetValue(), Value("2,5"));
}

// The cells of a sheet as (row, column, value), for comparing whole workbooks.
std::vector<std::tuple<int, int, Value>> CellsOf(const std::shared_ptr<Worksheet>& s) {
  std::vector<std::tuple<int, int, Value>> out;
  // Relies on every sheet being a GridSheet; each grid key is split back into its row and column.
  for (const auto& [key, v] : std::dynamic_pointer_cast<GridSheet>(s)->Grid())
    out.emplace_back(GridSheet::KeyRow(key), GridSheet::KeyColumn(key), v);
  return out;
}

void FillSample(const std::shared_ptr<Workbook>& book) {
  auto s = book->SheetAt(1);
  // Values chosen to test the writer: a numeric-looking text with leading zeros, very small and
  // very large numbers, booleans, markup characters and non-ASCII text.
  s->ParseAddress("A1:E1")->SetValues({"ID", "X", "Y", "Z", "Description"});
  s->ParseAddress("A2:E2")->SetValues({"P1", 100.5, 200.25, 12, "manhole cover"});
  s->ParseAddress("A3:E3")->SetValues({"007", 1e-7, -3, 1234567.891, "Ünïcödé ✓ <&> \"q\""});
  s->ParseAddress("A4:E4")->SetValues({5, 1e20, 0, true, false});
  s->Cells(5, 1).SetValue("  padded  ");
  s->Cells(5, 2).SetValue("two\nlines");
  s->Cells(5, 3).SetValue("=SUM(A1:A3)");
  // Text that looks like an escape must be escaped on write to come back as it was written.
  s->Cells(5, 4).SetValue("_x0041_ stays");
  s->Cells(5, 5).SetValue("tab\there");
  s->ParseAddress("A6:B6")->SetValues({0.1 + 0.2, 4.35 * 100});   // numbers that need all 17 digits
  auto added = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  added->Cells(1, 1).SetValue("added");
  // The far corner and AB7 test the largest references and a two-letter column.
  added->Cells(kMaxRows, kMaxColumns).SetValue(-0.5);
  added->Cells(7, 28).SetValue(7);
}

TEST(XlsxWriteTest, WrittenWorkbookReadsBackIdentically) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.NewWorkbook();
  // A new workbook counts as saved until a cell changes.
  EXPECT_TRUE(book->Saved());
  FillSample(book);
  EXPECT_FALSE(book->Saved());
  std::string path = tmp.Path("points.xlsx");
  book->SaveAs(path);
  EXPECT_TRUE(book->Saved());
  EXPECT_EQ(book->FullName(), path);
  // FullName is the whole path, and Name is only the file name.
  EXPECT_EQ(book->Name(), "points.xlsx");

  WorkbookApplication other(tmp.Dir().string());
  auto back = other.OpenWorkbook(path);
  ASSERT_EQ(back->SheetsCount(), 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(back->SheetAt(i)->Name(), book->SheetAt(i)->Name());
    // The sequences are compared, so equal sheets must also list their cells in the same order.
    EXPECT_EQ(CellsOf(back->SheetAt(i)), CellsOf(book->SheetAt(i))) << "sheet " << i;
  }
  EXPECT_EQ(back->ActiveSheet()->Name(), "Sheet2");   // the added sheet was active

  // Save in place after a change; an unchanged value is no change.
  back->SheetAt(1)->Cells(2, 2).SetValue(100.5);
  EXPECT_TRUE(back->Saved());
  back->SheetAt(1)->Cells(2, 2).SetValue(101.5);
  EXPECT_FALSE(back->Saved());
  back->AddSheetAfter(back->SheetAt(2));
  // Save writes back to the path of the earlier SaveAs, as the third application reading that path
  // shows.
  back->Save();
  EXPECT_TRUE(back->Saved());
  WorkbookApplication third(tmp.Dir().string());
  auto again = third.OpenWorkbook(path);
  EXPECT_EQ(again->SheetsCount(), 3);
  EXPECT_EQ(again->SheetAt(1)->Cells(2, 2).GetValue(), Value(101.5));
}

// Numbers are written with a point and come back as the same number whatever the process's
// locale (a Qt host runs in the user's), in a new workbook and in one saved in place.
TEST(XlsxWriteTest, NumbersComeBackTheSameInACommaLocale) {
  dvtest::CommaLocale german;
  // The test is skipped, not failed, where no comma locale can be set up.
  if (!german.ok()) GTEST_SKIP() << "no German locale here, and none could be made";
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.NewWorkbook();
  // Numbers whose exact value needs up to 17 significant digits; a locale comma or a lost digit
  // would make them read back different.
  const double numbers[] = {100.5, -1234567.891, 0.1 + 0.2, 4.35 * 100, 1e-7, 1e20, 512345.67812345671};
  for (int i = 0; i < 7; ++i) book->SheetAt(1)->Cells(i + 1, 1).SetValue(numbers[i]);
  const std::string path = tmp.Path("numbers.xlsx");
  book->SaveAs(path);
  WorkbookApplication other(tmp.Dir().string());
  auto back = other.OpenWorkbook(path);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(back->SheetAt(1)->Cells(i + 1, 1).GetValue(), Value(numbers[i])) << i;

  // A value set after reading goes through the save in place, and the untouched value beside it
  // must also survive that rewrite.
  back->SheetAt(1)->Cells(1, 2).SetValue(0.7 + 0.1);
  back->Save();
  WorkbookApplication third(tmp.Dir().string());
  auto again = third.OpenWorkbook(path);
  EXPECT_EQ(again->SheetAt(1)->Cells(1, 2).GetValue(), Value(0.7 + 0.1));
  EXPECT_EQ(again->SheetAt(1)->Cells(3, 1).GetValue(), Value(0.1 + 0.2));
}

// One line per cell: sheet, cell, type, value (numbers %.17g, texts as JSON strings).
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char ch : s) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
}

std::string Listing(const std::shared_ptr<Workbook>& book) {
  std::string out;
  for (int i = 1; i <= book->SheetsCount(); ++i) {
    auto s = book->SheetAt(i);
    for (auto& [r, c, v] : CellsOf(s)) {
      // Cell names are column letters followed by the row, the form openpyxl's coordinate prints.
      out += s->Name() + "\t" + ColumnLetters(c) + std::to_string(r) + "\t";
      char buf[64];
      switch (v.kind()) {
        // %.17g matches the script's format(float(v), ".17g"), and True and False match Python's
        // str of a bool.
        case Value::Kind::Number: std::snprintf(buf, sizeof buf, "%.17g", v.number()); out += std::string("n\t") + buf; break;
        case Value::Kind::Boolean: out += v.boolean() ? "b\tTrue" : "b\tFalse"; break;
        case Value::Kind::Text: out += "s\t" + JsonString(v.text()); break;
        case Value::Kind::Empty: break;
      }
      out += "\n";
    }
  }
  return out;
}

// Lists what openpyxl reads: the active sheet's title, then one line per non-empty cell in the
// same tab-separated form as Listing. It walks the private _cells map sorted by (row, column), so
// Listing must produce the cells in that order too.
const char* kListWorkbook = R"(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
print("active\t" + wb.active.title)
for ws in wb.worksheets:
    # Only the cells present (walking all rows and columns up to XFD1048576 would take ages).
    for (r, col), c in sorted(ws._cells.items()):
            v = c.value
            if v is None: continue
            if isinstance(v, bool): t = "b\t" + str(v)
            elif isinstance(v, (int, float)): t = "n\t" + format(float(v), ".17g")
            else: t = "s\t" + json.dumps(v, ensure_ascii=False)
            print(ws.title + "\t" + c.coordinate + "\t" + t)
)";

TEST(XlsxWriteTest, IndependentReaderSeesOurValues) {
  if (!dvtest::HaveOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.NewWorkbook();
  FillSample(book);
  book->SaveAs(tmp.Path("ours.xlsx"));
  std::string listed = dvtest::RunPython(tmp, kListWorkbook, "'" + tmp.Path("ours.xlsx") + "'");
  // The expected text is the active-sheet line, which names Sheet2 because the added sheet was
  // activated, followed by our own listing of the workbook.
  EXPECT_EQ(listed, "active\tSheet2\n" + Listing(book));
}

TEST(XlsxReadTest, WorkbookOfTheIndependentWriter) {
  if (!dvtest::HaveOpenpyxl()) GTEST_SKIP() << "/usr/bin/python3 has no openpyxl";
  dvtest::TempFolder tmp;
  // wb.active = 2 selects the third sheet, Far, counting from 0; Far's far corner and AB7, and the
  // sheet named Empty, check the reader on sparse and empty worksheets.
  const char* make = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Survey"
ws.append(["ID", "X", "Y", "Z", "Description"])
ws.append(["P1", 100.5, 200.25, 12, "manhole"])
ws.append(["007", 1e-7, -3, None, "Ünïcödé ✓"])
ws.append([5, 1234567.891, 0, True, False])
wb.create_sheet("Empty")
far = wb.create_sheet("Far")
far["XFD1048576"] = "corner"
far["AB7"] = 7
wb.active = 2
wb.save(sys.argv[1])
)";
  std::string path = tmp.Path("theirs.xlsx");
  dvtest::RunPython(tmp, make, "'" + path + "'");
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  ASSERT_EQ(book->SheetsCount(), 3);
  EXPECT_EQ(book->SheetAt(2)->Name(), "Empty");
  EXPECT_EQ(app.ActiveSheet()->Name(), "Far");
  // A sheet with no cells has 0 as its last used row.
  EXPECT_EQ(book->SheetAt(2)->LastUsedRow(), 0);
  auto s = book->SheetAt(1);
  struct Case { const char* cell; Value v; };
  const Case cases[] = {
      {"A1", "ID"}, {"B2", 100.5}, {"C2", 200.25}, {"D2", 12}, {"E2", "manhole"}, {"A3", "007"},
      {"B3", 1e-7}, {"C3", -3}, {"D3", Value()}, {"E3", "Ünïcödé ✓"}, {"A4", 5}, {"B4", 1234567.891},
      {"D4", true}, {"E4", false},
  };
  for (const Case& c : cases) EXPECT_EQ(s->ParseAddress(c.cell)->GetValue(), c.v) << c.cell;
  EXPECT_EQ(book->SheetAt(3)->Cells(kMaxRows, kMaxColumns).GetValue(), Value("corner"));
  EXPECT_EQ(book->SheetAt(3)->ParseAddress("AB7")->GetValue(), Value(7));
}

TEST(SaveTest, FailedSaveKeepsTheWorkbookFile) {
  dvtest::TempFolder tmp;
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.NewWorkbook();
  FillSample(book);
  std::string path = tmp.Path("keep.xlsx");
  book->SaveAs(path);
  const std::string before = dvtest::ReadFile(path);

  // A cell text longer than the file format allows makes the write fail half-way.
  book->SheetAt(1)->Cells(9, 1).SetValue(std::string(40000, 'x'));
  // The failed Save leaves the workbook unsaved and the file byte for byte as it was before.
  EXPECT_THROW(book->Save(), PlatformError);
  EXPECT_FALSE(book->Saved());
  EXPECT_EQ(dvtest::ReadFile(path), before);
  int files = 0;
  // Counting regular files finds any temporary file the write left next to keep.xlsx.
  for (const auto& e : std::filesystem::directory_iterator(tmp.Dir())) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "a temporary file was left behind";

  // Unknown formats and missing folders fail too, and leave the workbook as it was.
  EXPECT_THROW(book->SaveAs(tmp.Path("keep.xls")), PlatformError);
  EXPECT_THROW(book->SaveAs(tmp.Path("no/such/folder.xlsx")), PlatformError);
  // A failed SaveAs keeps the path of the last successful save.
  EXPECT_EQ(book->FullName(), path);
  // A new workbook has no file to save in place.
  EXPECT_THROW(app.NewWorkbook()->Save(), PlatformError);
}

TEST(SaveTest, CsvWorkbookSavesAsCsvAndRefusesSeveralSheets) {
  dvtest::TempFolder tmp;
  std::string path = tmp.Path("pts.csv");
  dvtest::WriteFile(path, "ID,X,Y\nP1,1.5,2\n");
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  auto s = book->SheetAt(1);
  s->Cells(3, 1).SetValue("P2, \"quoted\"");
  s->Cells(3, 2).SetValue(0.1 + 0.2);
  s->Cells(3, 4).SetValue(true);
  book->Save();
  // Saving rewrites the original file with CRLF line ends and every row padded to four fields, the
  // width of the widest row; the text with a comma and quotes is quoted with doubled quotes, the
  // sum is printed with 17 digits, and the boolean is written as TRUE.
  EXPECT_EQ(dvtest::ReadFile(path),
            "ID,X,Y,\r\nP1,1.5,2,\r\n\"P2, \"\"quoted\"\"\",0.30000000000000004,,TRUE\r\n");
  WorkbookApplication other(tmp.Dir().string());
  auto back = other.OpenWorkbook(path)->SheetAt(1);
  EXPECT_EQ(back->Cells(3, 1).GetValue(), Value("P2, \"quoted\""));
  // The quoted text and the 17-digit number read back as the same values.
  EXPECT_EQ(back->Cells(3, 2).GetValue(), Value(0.1 + 0.2));

  const std::string before = dvtest::ReadFile(path);
  book->AddSheetAfter(s);
  // A .csv file holds one sheet, so with a second sheet the save in place fails and the file is
  // untouched; SaveAs to .xlsx still works and marks the workbook saved.
  EXPECT_THROW(book->Save(), PlatformError);
  EXPECT_EQ(dvtest::ReadFile(path), before);
  book->SaveAs(tmp.Path("pts.xlsx"));
  EXPECT_TRUE(book->Saved());
}

}  // namespace
