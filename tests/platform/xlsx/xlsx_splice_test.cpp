// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a workbook read from an .xlsx file: only what changed is written into its package. Hand-made
// packages hold what other writers produce (inline and shared strings, shared and array formulas,
// 1904 dates, sheets listed in another order than their part names, macros, a prefixed namespace,
// the strict namespaces); the damaged inputs a fuzzer found; and a save killed half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "dvp/error.h"
#include "dvp/workbook_app.h"
#include "test_support/temp_folder.h"
#include "test_support/value_print.h"
#include "test_support/zip_parts.h"
#include "xlsx/csv_file.h"
#include "xlsx/workbook_model.h"
#include "xlsx/xlsx_file.h"

using dvp::PlatformError;
using dvp::Value;
using namespace dvp::xl;

namespace {

// The main namespace, written either as the default or under the "x:" prefix; Variant::Strict
// replaces it with the strict one.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";
// The parts that list sheets, their relationships and content types. Adding a sheet may rewrite
// them, so ExpectPartsKept skips them.
const std::string kIndexParts[] = {"xl/workbook.xml", "xl/_rels/workbook.xml.rels", "[Content_Types].xml"};

// Plain uses the default namespace, and Prefixed writes every main-namespace element as "x:".
// Macros adds a macro project with its content type. Strict uses the strict namespace, which a
// save does not update in place.
enum class Variant { Plain, Prefixed, Macros, Strict };

// A package as other programs write it. The sheet list names "Second" (sheet2.xml) before
// "First" (sheet1.xml); "First" holds shared and inline strings, a styled number, a shared formula
// over A2:A4, a formula with its cached value, an array formula and a date; the workbook counts
// dates from 1904, has a sheet-local defined name and a calculation chain.
std::map<std::string, std::string> Package(Variant v) {
  const bool px = v == Variant::Prefixed;
  const std::string p = px ? "x:" : "";
  // With a prefix the namespace is bound to "x"; otherwise it is the default, and it is strict
  // only for Variant::Strict.
  const std::string ns = px ? "xmlns:x=\"" + kMain + "\"" : "xmlns=\"" + (v == Variant::Strict ? kStrictMain : kMain) + "\"";
  const std::string mainType = v == Variant::Macros ? "application/vnd.ms-excel.sheet.macroEnabled.main+xml"
                                                    : "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml";
  std::map<std::string, std::string> parts;
  parts["[Content_Types].xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"bin\" ContentType=\"application/vnd.ms-office.vbaProject\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"" + mainType + "\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet2.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "<Override PartName=\"/xl/calcChain.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml\"/>"
      "</Types>";
  parts["_rels/.rels"] = "<Relationships xmlns=\"" + kPkgRel + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                         "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  // The CRLF line ends, the comment and date1904 must come through an edit of this part.
  // activeTab, firstSheet and localSheetId are 0-based positions, so each value 1 means "First",
  // the second sheet listed. sheetIds 7 and 3 do not follow list order.
  parts["xl/workbook.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<" + p + "workbook " + ns + " xmlns:r=\"" + kRel + "\">\r\n  <!-- kept as written -->\r\n"
      "  <" + p + "workbookPr date1904=\"1\" codeName=\"ThisWorkbook\"/>\r\n"
      "  <" + p + "bookViews><" + p + "workbookView activeTab=\"1\" firstSheet=\"1\"/></" + p + "bookViews>\r\n"
      "  <" + p + "sheets>\r\n"
      "    <" + p + "sheet name=\"Second\" sheetId=\"7\" r:id=\"rId2\"/>\r\n"
      "    <" + p + "sheet name=\"First\" sheetId=\"3\" r:id=\"rId1\"/>\r\n"
      "  </" + p + "sheets>\r\n"
      "  <" + p + "definedNames><" + p + "definedName name=\"Here\" localSheetId=\"1\">First!$A$1:$C$4</" + p +
      "definedName><" + p + "definedName name=\"All\">Second!$A$1</" + p + "definedName></" + p + "definedNames>\r\n"
      "  <" + p + "calcPr calcId=\"191029\"/>\r\n"
      "</" + p + "workbook>";
  // rId2 gives an absolute target and rId1 a relative one; each must lead to its worksheet.
  std::string rels = "<Relationships xmlns=\"" + kPkgRel + "\">"
      "<Relationship Id=\"rId1\" Type=\"" + kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
      "<Relationship Id=\"rId2\" Type=\"" + kRel + "/worksheet\" Target=\"/xl/worksheets/sheet2.xml\"/>"
      "<Relationship Id=\"rId3\" Type=\"" + kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
      "<Relationship Id=\"rId4\" Type=\"" + kRel + "/calcChain\" Target=\"calcChain.xml\"/>";
  if (v == Variant::Macros) {
    rels += "<Relationship Id=\"rId5\" Type=\"http://schemas.microsoft.com/office/2006/relationships/vbaProject\" "
            "Target=\"vbaProject.bin\"/>";
    // Subtracting one from sizeof drops only the final terminator, so the NUL inside the bytes
    // stays in the part.
    static const char kMacros[] = "\xD0\xCF\x11\xE0 macro bytes \0\x01\x02 end";
    parts["xl/vbaProject.bin"] = std::string(kMacros, sizeof kMacros - 1);
  }
  parts["xl/_rels/workbook.xml.rels"] = rels + "</Relationships>";
  parts["xl/sharedStrings.xml"] = "<" + p + "sst " + ns + "><" + p + "si><" + p + "t>shared</" + p + "t></" + p +
                                  "si></" + p + "sst>";
  // The chain lists A2 and B2; SpliceCellsTest replaces B2's formula and expects this part to go.
  parts["xl/calcChain.xml"] = "<" + p + "calcChain " + ns + "><" + p + "c r=\"A2\" i=\"3\"/><" + p + "c r=\"B2\"/></" + p + "calcChain>";
  // A2 is the master of a shared formula over A2:A4, and A3 and A4 share it. C2 anchors an array
  // formula over C2:C3, so C3 belongs to it. D5 is a styled date serial counted from 1904, and the
  // merged A7:B7 lies below the data rows.
  parts["xl/worksheets/sheet1.xml"] =
      "<" + p + "worksheet " + ns + "><" + p + "dimension ref=\"A1:D5\"/><" + p + "sheetData>"
      "<" + p + "row r=\"1\" spans=\"1:3\"><" + p + "c r=\"A1\" t=\"s\"><" + p + "v>0</" + p + "v></" + p + "c>"
      "<" + p + "c r=\"B1\" t=\"inlineStr\"><" + p + "is><" + p + "t>inline</" + p + "t></" + p + "is></" + p + "c>"
      "<" + p + "c r=\"C1\" s=\"1\"><" + p + "v>5</" + p + "v></" + p + "c></" + p + "row>"
      "<" + p + "row r=\"2\"><" + p + "c r=\"A2\"><" + p + "f t=\"shared\" ref=\"A2:A4\" si=\"0\">C1*2</" + p + "f><" + p + "v>10</" + p + "v></" + p + "c>"
      "<" + p + "c r=\"B2\"><" + p + "f>SUM(C1:C1)</" + p + "f><" + p + "v>5</" + p + "v></" + p + "c>"
      "<" + p + "c r=\"C2\"><" + p + "f t=\"array\" ref=\"C2:C3\">C1:C1*1</" + p + "f><" + p + "v>5</" + p + "v></" + p + "c></" + p + "row>"
      "<" + p + "row r=\"3\"><" + p + "c r=\"A3\"><" + p + "f t=\"shared\" si=\"0\"/><" + p + "v>10</" + p + "v></" + p + "c>"
      "<" + p + "c r=\"C3\"><" + p + "v>0</" + p + "v></" + p + "c></" + p + "row>"
      "<" + p + "row r=\"4\"><" + p + "c r=\"A4\"><" + p + "f t=\"shared\" si=\"0\"/><" + p + "v>10</" + p + "v></" + p + "c></" + p + "row>"
      "<" + p + "row r=\"5\"><" + p + "c r=\"D5\" s=\"2\"><" + p + "v>43000</" + p + "v></" + p + "c></" + p + "row>"
      "</" + p + "sheetData><" + p + "mergeCells count=\"1\"><" + p + "mergeCell ref=\"A7:B7\"/></" + p + "mergeCells></" + p + "worksheet>";
  parts["xl/worksheets/sheet2.xml"] =
      "<" + p + "worksheet " + ns + "><" + p + "sheetData><" + p + "row r=\"1\"><" + p + "c r=\"A1\" t=\"inlineStr\"><" + p +
      "is><" + p + "t>second</" + p + "t></" + p + "is></" + p + "c></" + p + "row></" + p + "sheetData></" + p + "worksheet>";
  // No relationship names this part, yet a save must carry it over unchanged.
  parts["docProps/custom.xml"] = "<Properties><property name=\"kept\"/></Properties>";
  return parts;
}

using Cells = std::map<std::string, Value>;   // "Sheet!A1" -> value

// Keys read like "First!A2". ForEachUsedCell visits only cells holding a value, so a cleared cell
// leaves no key.
Cells AllCells(const std::shared_ptr<Workbook>& book) {
  Cells out;
  for (int i = 1; i <= book->SheetsCount(); ++i) {
    auto s = book->SheetAt(i);
    ForEachUsedCell(*s, [&](int r, int c, const Value& v) { out[s->Name() + "!" + ColumnLetters(c) + std::to_string(r)] = v; });
  }
  return out;
}

// Names follow the order of the sheet list, which need not match the part names.
std::vector<std::string> SheetNames(const std::shared_ptr<Workbook>& book) {
  std::vector<std::string> names;
  for (int i = 1; i <= book->SheetsCount(); ++i) names.push_back(book->SheetAt(i)->Name());
  return names;
}

// Texts that need the file format's escapes, and the other kinds of value.
const Value kNewCells[] = {"ID", " lead & <trail> ", "_x0041_ literal", std::string("ctl\x01" "cr\r\nend"), 1.5e-300,
                           -0.1, true, "Ünïcödé ✓"};

// Row 1 gets every kind of value in kNewCells, from column A onward; C100000 puts one cell far
// below the rest.
void FillNewSheet(const std::shared_ptr<Worksheet>& s) {
  int col = 1;
  for (const Value& v : kNewCells) s->Cells(1, col++).SetValue(v);
  s->Cells(100000, 3).SetValue(42);
}

// Every part of `before` other than the sheet list, its relationships and the content types is in
// `after` with the same content and the same compressed bytes.
void ExpectPartsKept(const std::string& before, const std::string& after, const std::set<std::string>& changed = {}) {
  // ReadZip yields each part's content and its compressed bytes. Equal compressed bytes show the
  // part was copied, not recompressed.
  auto a = dvtest::ReadZip(before), b = dvtest::ReadZip(after);
  for (const auto& [name, part] : a) {
    // The index parts and any the caller expects to change are skipped; every other part must
    // still be present.
    if (std::count(std::begin(kIndexParts), std::end(kIndexParts), name) || changed.count(name)) continue;
    auto it = b.find(name);
    ASSERT_NE(it, b.end()) << name << " was lost";
    EXPECT_EQ(it->second.content, part.content) << name;
    EXPECT_EQ(it->second.compressed, part.compressed) << name << ": compressed data not copied as it was";
  }
}

// An absent part reads as empty text, which is how the tests detect a removed part.
std::string Part(const std::string& path, const std::string& name) {
  auto parts = dvtest::ReadZip(path);
  auto it = parts.find(name);
  return it == parts.end() ? std::string() : it->second.content;
}

class SpliceTest : public ::testing::TestWithParam<Variant> {};

TEST_P(SpliceTest, AddedSheetLeavesEveryOtherPartAsItWas) {
  dvtest::TempFolder tmp;
  // A macro package is saved as .xlsm and the others as .xlsx; copy keeps the bytes from before
  // any save.
  const std::string ext = GetParam() == Variant::Macros ? ".xlsm" : ".xlsx";
  const std::string path = tmp.Path("book" + ext), copy = tmp.Path("original" + ext);
  dvtest::WriteZip(path, Package(GetParam()));
  std::filesystem::copy_file(path, copy);

  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  const Cells before = AllCells(book);
  // "Second" comes first because the sheet list names it first, though its part is sheet2.xml.
  ASSERT_EQ(SheetNames(book), (std::vector<std::string>{"Second", "First"}));
  // A2 reads back its cached formula result, 10.
  EXPECT_EQ(before.at("First!A2"), Value(10));
  auto added = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
  FillNewSheet(added);
  book->Save();

  WorkbookApplication other(tmp.Dir().string());
  // For the strict namespace, the save writes a new file beside the user's file, moves FullName
  // there and gives the reason in the save note. The user's file keeps its bytes.
  if (GetParam() == Variant::Strict) {
    // Not updated in place: a new file beside it, and the user's file as it was.
    const std::string beside = tmp.Path("book (Dorvane).xlsx");
    EXPECT_EQ(book->FullName(), beside);
    EXPECT_NE(SaveNote(*book).find("could not be updated in place: it uses the strict form"), std::string::npos)
        << SaveNote(*book);
    EXPECT_EQ(dvtest::ReadFile(path), dvtest::ReadFile(copy));
    EXPECT_EQ(other.OpenWorkbook(beside)->SheetsCount(), 3);
    return;
  }
  // The other variants are updated in place with no note.
  EXPECT_EQ(SaveNote(*book), "");
  EXPECT_EQ(book->FullName(), path);
  ExpectPartsKept(copy, path);

  auto back = other.OpenWorkbook(path);
  EXPECT_EQ(SheetNames(back), (std::vector<std::string>{"Second", "First", "Sheet3"}));
  Cells after = AllCells(back);
  // Every cell read before the save reads the same after it, and each new value, escapes included,
  // comes back as written.
  for (const auto& [cell, v] : before) EXPECT_EQ(after[cell], v) << cell;
  int col = 1;
  for (const Value& v : kNewCells) {
    std::string cell = "Sheet3!" + ColumnLetters(col++) + "1";
    EXPECT_EQ(after[cell], v) << cell;
  }
  EXPECT_EQ(after["Sheet3!C100000"], Value(42));

  // The sheet list keeps what it held: 1904 dates, the positions that name sheets, the comment.
  const std::string wb = Part(path, "xl/workbook.xml");
  // Settings, positions and the comment survive the edit. The new sheet took sheetId 8, above the
  // ids 7 and 3 already in use.
  for (const char* kept : {"date1904=\"1\"", "activeTab=\"1\"", "firstSheet=\"1\"", "localSheetId=\"1\"",
                           "<!-- kept as written -->", "sheetId=\"8\""})
    EXPECT_NE(wb.find(kept), std::string::npos) << kept << " in\n" << wb;
  const std::string types = Part(path, "[Content_Types].xml");
  // The new part gets its own content type entry.
  EXPECT_NE(types.find("PartName=\"/xl/worksheets/sheet3.xml\""), std::string::npos) << types;
  // A macro workbook keeps its macro-enabled main type.
  if (GetParam() == Variant::Macros) {
    EXPECT_NE(types.find("macroEnabled.main+xml"), std::string::npos) << types;
  }

  // A second save starts from the saved package; nothing changed, nothing moves.
  const std::string saved = dvtest::ReadFile(path);
  // A second edit touches only the new sheet. Compared with the first package, only sheet3.xml may
  // differ, and the sheet list stays as the first save wrote it.
  added->Cells(2, 1).SetValue("again");
  book->Save();
  ExpectPartsKept(copy, path, {"xl/worksheets/sheet3.xml"});
  EXPECT_EQ(Part(path, "xl/workbook.xml"), wb);
  EXPECT_EQ(WorkbookApplication(tmp.Dir().string()).OpenWorkbook(path)->SheetAt(3)->Cells(2, 1).GetValue(),
            Value("again"));
}

// Names each instance after its variant; the array must follow the order of the enum.
std::string VariantName(const ::testing::TestParamInfo<Variant>& info) {
  static const char* const kNames[] = {"Plain", "Prefixed", "Macros", "Strict"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Packages, SpliceTest,
                         ::testing::Values(Variant::Plain, Variant::Prefixed, Variant::Macros, Variant::Strict),
                         VariantName);

// Edits inside an existing sheet rewrite only that sheet's part. Each change below reaches a
// different way a cell can be stored.
TEST(SpliceCellsTest, ChangedCellsAreRewrittenInsideTheirSheet) {
  dvtest::TempFolder tmp;
  const std::string path = tmp.Path("book.xlsx"), copy = tmp.Path("copy.xlsx");
  dvtest::WriteZip(path, Package(Variant::Plain));
  std::filesystem::copy_file(path, copy);
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  auto first = book->SheetNamed("First");
  Cells expected = AllCells(book);
  struct Change { const char* cell; Value v; };
  const Change changes[] = {
      {"C1", 6.25},          // styled number: keeps its style
      {"B1", Value()},       // inline string cleared
      {"B2", "now text"},    // a formula gives way to a value
      {"A3", true},          // a cell that shared the formula of A2
      {"B3", "between"},     // a new cell in an existing row
      {"E9", -1},            // a new row after the last
      {"A1", "<&>"},
  };
  for (const Change& c : changes) {
    first->ParseAddress(c.cell)->SetValue(c.v);
    // AllCells lists only used cells, so a cleared cell is erased from the expected map rather
    // than stored empty.
    if (c.v.isEmpty()) expected.erase(std::string("First!") + c.cell);
    else expected[std::string("First!") + c.cell] = c.v;
  }
  book->Save();
  EXPECT_EQ(SaveNote(*book), "");
  // Only the edited sheet and the calculation chain may change; the shared strings, the other
  // sheet and the remaining parts stay byte for byte.
  ExpectPartsKept(copy, path, {"xl/worksheets/sheet1.xml", "xl/calcChain.xml"});
  EXPECT_EQ(AllCells(WorkbookApplication(tmp.Dir().string()).OpenWorkbook(path)), expected);

  const std::string sheet = Part(path, "xl/worksheets/sheet1.xml");
  // C1 keeps s="1" with its new value. A2 still holds the shared formula, since only A3, a sharer,
  // changed. D5 and the merge are untouched, and the dimension grows to E9 for the new cell.
  for (const char* kept : {"<c r=\"C1\" s=\"1\"><v>6.25</v>", "<f t=\"shared\" ref=\"A2:A4\" si=\"0\">C1*2</f>",
                           "<c r=\"D5\" s=\"2\"><v>43000</v>", "<mergeCell ref=\"A7:B7\"/>", "<dimension ref=\"A1:E9\"/>"})
    EXPECT_NE(sheet.find(kept), std::string::npos) << kept << " in\n" << sheet;
  // The calculation chain named the formula of B2: it is left for the spreadsheet to rebuild.
  EXPECT_EQ(Part(path, "xl/calcChain.xml"), "");
  // The chain's relationship and content type go with it, so nothing points at a removed part.
  EXPECT_EQ(Part(path, "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
  EXPECT_EQ(Part(path, "[Content_Types].xml").find("calcChain"), std::string::npos);
}

// Giving a value to A2, whose formula A3 and A4 share, or to C3, inside the array formula of
// C2:C3, leaves the user's file alone; the workbook is written to a new file instead.
TEST(SpliceCellsTest, CellsThatAnchorFormulasOfOtherCellsAreSavedBeside) {
  struct Case { const char* cell; const char* why; } cases[] = {
      {"A2", "holds a formula that other cells share"},
      {"C3", "is part of an array formula"},
  };
  for (const Case& c : cases) {
    dvtest::TempFolder tmp;
    const std::string path = tmp.Path("book.xlsx");
    dvtest::WriteZip(path, Package(Variant::Plain));
    const std::string original = dvtest::ReadFile(path);
    WorkbookApplication app(tmp.Dir().string());
    auto book = app.OpenWorkbook(path);
    book->SheetNamed("First")->ParseAddress(c.cell)->SetValue(1);
    // A file already holds the first name a save beside would take. The save must pick the next
    // one, numbered 2, and leave this file as it was.
    std::filesystem::path busy = tmp.Dir() / "book (Dorvane).xlsx";
    dvtest::WriteFile(busy.string(), "taken");
    book->Save();
    // The note names the cell as "First!A2" or "First!C3", followed by its reason.
    EXPECT_NE(SaveNote(*book).find(std::string("First!") + c.cell + " " + c.why), std::string::npos) << SaveNote(*book);
    EXPECT_EQ(dvtest::ReadFile(path), original) << c.cell;
    EXPECT_EQ(dvtest::ReadFile(busy.string()), "taken") << "an existing file beside it is never overwritten";
    EXPECT_EQ(book->FullName(), tmp.Path("book (Dorvane 2).xlsx"));
    // After saving beside, the workbook counts as saved, and its new file holds the value.
    EXPECT_TRUE(book->Saved());
    EXPECT_EQ(WorkbookApplication(tmp.Dir().string()).OpenWorkbook(book->FullName())->SheetNamed("First")
                  ->ParseAddress(c.cell)->GetValue(),
              Value(1));
  }
}

// Inserting after "Second" moves "First" from position 1 to 2, so the 0-based positions in
// activeTab, firstSheet and localSheetId must follow it.
TEST(SpliceTest, SheetAddedBetweenMovesThePositionsThatNameSheets) {
  dvtest::TempFolder tmp;
  const std::string path = tmp.Path("book.xlsx");
  dvtest::WriteZip(path, Package(Variant::Plain));
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  book->AddSheetAfter(book->SheetAt(1))->Cells(1, 1).SetValue("middle");
  book->Save();
  auto back = WorkbookApplication(tmp.Dir().string()).OpenWorkbook(path);
  EXPECT_EQ(SheetNames(back), (std::vector<std::string>{"Second", "Sheet3", "First"}));
  const std::string wb = Part(path, "xl/workbook.xml");
  for (const char* moved : {"activeTab=\"2\"", "firstSheet=\"2\"", "localSheetId=\"2\""})
    EXPECT_NE(wb.find(moved), std::string::npos) << moved << " in\n" << wb;
  // The same sheet stays active after the move.
  EXPECT_EQ(back->ActiveSheet()->Name(), "First");
}

TEST(SpliceTest, NewSheetTakesNoNameOfAChartSheet) {
  dvtest::TempFolder tmp;
  auto parts = Package(Variant::Plain);
  auto insert = [](std::string& text, const std::string& before, const std::string& what) {
    text.insert(text.find(before), what);
  };
  // A chart sheet "SHEET3" is listed after the two worksheets, so SheetAt(2) below is still
  // "First".
  insert(parts["xl/workbook.xml"], "  </sheets>", "    <sheet name=\"SHEET3\" sheetId=\"9\" r:id=\"rId9\"/>\r\n");
  insert(parts["xl/_rels/workbook.xml.rels"], "</Relationships>",
         "<Relationship Id=\"rId9\" Type=\"" + kRel + "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>");
  parts["xl/chartsheets/sheet1.xml"] = "<chartsheet xmlns=\"" + kMain + "\"/>";
  const std::string path = tmp.Path("book.xlsx");
  dvtest::WriteZip(path, parts);
  WorkbookApplication app(tmp.Dir().string());
  auto book = app.OpenWorkbook(path);
  // The new sheet gets "Sheet4", not "Sheet3", which differs from the chart sheet's name only in
  // letter case.
  EXPECT_EQ(book->AddSheetAfter(book->SheetAt(2))->Name(), "Sheet4");
  book->Save();
  EXPECT_EQ(SaveNote(*book), "");
  const std::string wb = Part(path, "xl/workbook.xml");
  // Although it is added after "First", the new sheet is listed after the chart sheet that follows
  // "First".
  EXPECT_LT(wb.find("name=\"SHEET3\""), wb.find("name=\"Sheet4\"")) << "a new last sheet follows the chart sheet\n" << wb;
}

std::string Damaged(const std::string& name) {
  // Builds the path of a stored damaged input under the folder named by DV_SOURCE_DIR.
  return std::string(std::getenv("DV_SOURCE_DIR")) + "/tests/data/damaged/" + name;
}

TEST(DamagedInputTest, FuzzerFindings) {
  // A part that declares 2 GB in a 4.8 KB file is refused before anything is allocated.
  WorkbookApplication app(dvtest::TempFolder().Dir().string());
  try {
    app.OpenWorkbook(Damaged("bigpart.xlsx"));
    ADD_FAILURE() << "bigpart.xlsx was read";
  } catch (const PlatformError& e) {
    EXPECT_NE(e.description().find("xl/workbook.xml: its declared size is larger than its compressed data can hold"),
              std::string::npos)
        << e.description();
  }
  // A far-off cell is one more cell to visit, not a billion empty ones.
  auto far = app.OpenWorkbook(Damaged("far-cell-XFD1048576.xlsx"));
  std::vector<std::pair<int, int>> visited;
  // Cells are visited in row order, so XFD1048576 comes last, as one entry after A1:C1.
  ForEachUsedCell(*far->ActiveSheet(), [&](int r, int c, const Value&) { visited.emplace_back(r, c); });
  EXPECT_EQ(visited, (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {1, 3}, {kMaxRows, kMaxColumns}}));

  // A cell that starts with U+FEFF at the start of a .csv file survives a save.
  dvtest::TempFolder tmp;
  const std::string csv = tmp.Path("bom.csv");
  std::filesystem::copy_file(Damaged("double-bom.csv"), csv);
  auto book = ReadCsv(csv);
  const Value bom("\xEF\xBB\xBF");
  EXPECT_EQ(book->Sheets()[0]->CellValue(1, 1), bom);
  WriteCsv(*book->Sheets()[0], csv);
  EXPECT_EQ(ReadCsv(csv)->Sheets()[0]->CellValue(1, 1), bom);

  // An encrypted workbook (a compound file, not a zip archive) is refused with its reason.
  const std::string locked = tmp.Path("locked.xlsx");
  // Eight header bytes followed by zero padding to 512 bytes; the test checks only the refusal
  // message.
  dvtest::WriteFile(locked, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
  try {
    app.OpenWorkbook(locked);
    ADD_FAILURE() << "an encrypted workbook was read";
  } catch (const PlatformError& e) {
    EXPECT_NE(e.description().find("is an encrypted workbook"), std::string::npos) << e.description();
  }
}

// A save killed at any moment leaves the old workbook or the new one, never a mix.
TEST(SpliceKillTest, KilledSaveLeavesTheOldOrTheNewWorkbook) {
  dvtest::TempFolder tmp;
  const std::string path = tmp.Path("big.xlsx");
  {
    WorkbookApplication app(tmp.Dir().string());
    auto book = app.NewWorkbook();
    auto s = book->SheetAt(1);
    for (int r = 1; r <= 20000; ++r) {
      s->Cells(r, 1).SetValue(std::to_string(r) + " P");
      // Column B holds r×0.5, so B20000 holds 10000; this is checked after each kill.
      s->Cells(r, 2).SetValue(r * 0.5);
    }
    book->SaveAs(path);
  }
  // The package before any of the child's saves; its parts must outlast every round.
  const std::string first = tmp.Path("first.xlsx.keep");
  std::filesystem::copy_file(path, first);
  for (int round = 0; round < 8; ++round) {
    const std::string before = dvtest::ReadFile(path);
    // The child keeps adding 5000-row sheets and saving until killed. _exit ends it without
    // running the atexit handlers and static destructors it shares with the parent's copy.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      try {
        WorkbookApplication app(tmp.Dir().string());
        auto book = app.OpenWorkbook(path);
        for (int n = 0;; ++n) {
          auto s = book->AddSheetAfter(book->SheetAt(book->SheetsCount()));
          for (int r = 1; r <= 5000; ++r) s->Cells(r, 1).SetValue(r + n);
          book->Save();
        }
      } catch (...) {
      }
      _exit(1);
    }
    // Once the first save is through, the kill falls somewhere in the saves that follow.
    const auto inode = [&] {
      struct stat st {};
      return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t old = inode();
    for (int wait = 0; wait < 6000 && inode() == old; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A further 0 to 259 ms, growing by 37 ms each round, moves the kill to a different point in
    // the later saves.
    std::this_thread::sleep_for(std::chrono::milliseconds(37 * round));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string now = dvtest::ReadFile(path);
    // If the path still holds the bytes from before the fork, no save finished.
    ASSERT_NE(now, before) << "round " << round << ": no save got through in a minute";
    // A new workbook: whole, its first sheet as it always was, the added sheets complete.
    WorkbookApplication app(tmp.Dir().string());
    auto book = app.OpenWorkbook(path);
    ASSERT_GE(book->SheetsCount(), 2) << "round " << round;
    // Parts of the first package are still byte for byte the same after many saves.
    ExpectPartsKept(first, path);
    EXPECT_EQ(book->SheetAt(1)->Cells(20000, 2).GetValue(), Value(10000.0)) << "round " << round;
    // Each added sheet holds all 5000 rows, so a sheet cut short by the kill never appears.
    for (int i = 2; i <= book->SheetsCount(); ++i)
      EXPECT_EQ(book->SheetAt(i)->LastUsedRow(), 5000) << "round " << round << " sheet " << i;
  }
}

}  // namespace
