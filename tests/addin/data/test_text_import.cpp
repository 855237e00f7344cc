// SPDX-License-Identifier: GPL-3.0-or-later
// The text import: splitting lines, reading a point file, and the import from the main window
// into a new worksheet that becomes the data area.
#include <fstream>

#include "RunHarness.h"
#include "dvp/faults.h"

namespace {

using dvtest::Listed;
using dvtest::Lines;
using dvtest::RunTest;

// SplitPointLine fills f[1] to f[5] with ID, X, Y, Z and description and returns whether the line
// holds at least the four blank-separated fields. Runs of spaces count as one separator, and
// commas or tabs do not split. Outer blanks are dropped before the description is cut to 20
// characters, so "manhole cover north side" keeps exactly "manhole cover north ", with the space
// as its twentieth character.
TEST(SplitPointLine, Fields) {
  struct Case {
    const char* line;
    bool complete;
    const char* fields[5];
  } cases[] = {
      {"P7 100.5 200.25 12 manhole cover north side", true, {"P7", "100.5", "200.25", "12", "manhole cover north "}},
      {"   A1   1  2   3", true, {"A1", "1", "2", "3", ""}},
      {"A1 1 2 3   ", true, {"A1", "1", "2", "3", ""}},
      {"A1 1 2 3    kerb  ", true, {"A1", "1", "2", "3", "kerb"}},
      {"A1 1 2", false, {}},
      {"A1,1,2,3", false, {}},
      {"A1\t1\t2\t3", false, {}},
      {"", false, {}},
      {"A 1 2 3 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9xyz", true,
       {"A", "1", "2", "3", "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"}},
  };
  for (const auto& c : cases) {
    // Six slots because the fields are indexed from 1; slot 0 is never checked.
    std::array<std::string, 6> f;
    ASSERT_EQ(dv::SplitPointLine(c.line, f), c.complete) << c.line;
    // A refused line's fields are left unchecked, since nothing is promised about them.
    if (!c.complete) continue;
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(f[k], c.fields[k - 1]) << c.line << " field " << k;
  }
}

class TextImport : public RunTest {
 protected:
  std::string File(const std::string& name, const std::string& content) {
    auto p = root / name;
    // Binary mode keeps the "\r\n" and bare "\r" line ends byte for byte. The temporary stream is
    // flushed and closed at the end of this statement, before the path is returned.
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
};

TEST_F(TextImport, ReadPointFileSkipsWhatIsNoPoint) {
  std::string path = File("pts.txt",
                          "ID X Y Z Description\r\n"
                          "P1 10 20 30\r\n"
                          "P2,11,21,31\n"
                          "P3\t12\t22\t32\n"
                          "P4 1,5 2 3\r"
                          "P5 13 23\n"
                          "\n"
                          "P6 14.5 24.25 -3 a long description of the sixth point");
  dv::PointFileData d = dv::ReadPointFile(path);
  EXPECT_EQ(d.errorFlag, 0);
  // Only P1 and P6 are read, and the arrays are 1-based, so the points sit at indices 1 and 2.
  ASSERT_EQ(d.count, 2);
  EXPECT_EQ(d.ids[1], "P1");
  EXPECT_EQ(d.descriptions[1], "");
  EXPECT_EQ(d.ids[2], "P6");
  EXPECT_DOUBLE_EQ(d.coords[2][1], 14.5);
  EXPECT_DOUBLE_EQ(d.coords[2][2], 24.25);
  EXPECT_DOUBLE_EQ(d.coords[2][3], -3);
  // The 20-character cut: "a long description o" is the first 20 characters of the text.
  EXPECT_EQ(d.descriptions[2], "a long description o");
  // Every line that holds something but no point is counted; the blank line 7 holds nothing.
  EXPECT_EQ(d.skipped, 5);
  EXPECT_EQ(d.skippedLines, (std::vector<std::int32_t>{1, 3, 4, 5, 6}));

  // An empty file and a missing file are treated alike, with no points and errorFlag 1.
  for (const std::string& p : {File("empty.txt", ""), (root / "missing.txt").string()}) {
    dv::PointFileData e = dv::ReadPointFile(p);
    EXPECT_EQ(e.count, 0);
    EXPECT_EQ(e.errorFlag, 1);
  }
}

TEST_F(TextImport, SkippedLinesAreReportedForTheHost) {
  // TakeImportReport returns what has gathered and empties it, so this first call drops leftovers
  // from earlier tests.
  dv::TakeImportReport();
  std::string many;
  // Eight tab-separated lines, each skipped. The report names only the first five, then "...".
  for (int i = 1; i <= 8; ++i) many.append(1, 'T').append(std::to_string(i)).append("\t1\t2\t3\n");
  struct Case {
    std::string content, report;
  } cases[] = {
      {"P1 1 2 3\n\n   \nP2 4 5 6\n", ""},
      {"ID X Y Z\nP1 1 2 3\n", "one.txt: skipped 1 of 2 lines (not ID X Y Z description separated by blanks): line 1\n"},
      {many + "P9 1 2 3\n", "one.txt: skipped 8 of 9 lines (not ID X Y Z description separated by blanks): "
                           "lines 1, 2, 3, 4, 5, ...\n"},
      {"a\tb\n", "one.txt: skipped 1 of 1 line (not ID X Y Z description separated by blanks): line 1\n"},
  };
  for (const Case& c : cases) {
    std::string path = File("one.txt", c.content);
    // The script clicks the file button, answers the file dialog with the path, and closes the
    // window.
    Run({"click hovFile", "answer file " + path, "close"});
    EXPECT_EQ(dv::TakeImportReport(), c.report) << c.content;
  }
  EXPECT_EQ(dv::TakeImportReport(), "") << "taking the report empties it";
}

// Each case must yield one point with the ID and description stored as UTF-8. A report line
// appears only when the file had to be read in a fallback encoding.
TEST_F(TextImport, TextIsKeptAsWritten) {
  dv::TakeImportReport();
  struct Case {
    std::string content, id, description, report;
  } cases[] = {
      // The byte-order mark is no part of the first ID.
      {"\xEF\xBB\xBFP1 1 2 3 caf\xC3\xA9\n", "P1", "caf\xC3\xA9", ""},
      // Latin descriptions of a survey program that writes the Windows code page.
      {"P1 1 2 3 caf\xE9 cr\xE8me \x80 5\n", "P1", "caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC 5",
       "one.txt: not UTF-8 (line 1 holds the byte E9); read as Windows-1252\n"},
      // What Windows editors save as "Unicode".
      {std::string("\xFF\xFEP\0" "1\0 \0" "1\0 \0" "2\0 \0" "3\0 \0\xE9\0\n\0", 24), "P1", "\xC3\xA9", ""},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same one.txt before the import.
    std::string out = Run({"click hovFile", "answer file " + File("one.txt", c.content), "close"});
    EXPECT_TRUE(Lines(out, "[message]").empty()) << out;
    // Asserted, so Points[1] is never read when no point was imported.
    ASSERT_EQ(dv::PointCount, 1) << c.report;
    EXPECT_EQ(dv::Points[1].ID, c.id);
    EXPECT_EQ(dv::Points[1].Description, c.description);
    EXPECT_EQ(dv::TakeImportReport(), c.report);
  }
}

// A read that fails shows one message with the path and the reason, adds no sheet and leaves the
// data area unset.
TEST_F(TextImport, FilesThatCannotBeReadSayWhy) {
  struct Case {
    std::string content;
    const char* fault;   // a failing read, as an unreadable file gives
    std::string why;
  } cases[] = {
      {"P1 1 2 3\n", "Permission denied", "Permission denied"},
      // A byte that is a character in neither encoding: refused, never read as something else.
      {"P1 1 2 3 ok\nP2 4 5 6 \x81\n", nullptr,
       "line 2 holds the byte 81, which is a character neither in UTF-8 nor in Windows-1252"},
  };
  for (const Case& c : cases) {
    std::string path = File("bad.txt", c.content);
    // The fault is armed only for cases that have one. The second case fails through the file's
    // content alone.
    if (c.fault) dvp::faults::Arm("Files.Read", c.fault);
    std::string out = Run({"click hovFile", "answer file " + path, "close"});
    EXPECT_EQ(Lines(out, "[message]"), std::vector<std::string>{"[message] Dorvane | exclamation | Error reading file " +
                                                                path + ": " + c.why + " -> OK"});
    // The workbook keeps only its first sheet.
    EXPECT_EQ(book->SheetsCount(), 1);
    EXPECT_FALSE(dv::DataArea);
  }
}

// The header and P9 (commas) are skipped, leaving three points in rows 2 to 4 of a new second
// sheet under a written header row.
TEST_F(TextImport, ImportAddsASheetAndDefinesTheDataArea) {
  std::string path = File("survey.prn",
                          "ID X Y Z Description\n"
                          "P7 100.5 200.25 12 manhole cover north side\n"
                          "P8 101 201 13\n"
                          "P9,1,2,3\n"
                          "0010 102 202 14 kerb\n");
  std::string out = Run({"click hovFile", "answer file " + path, "show", "close"});
  EXPECT_NE(out.find("[file] Specify Input File: " + path), std::string::npos) << out;
  EXPECT_TRUE(Lines(out, "[message]").empty()) << out;
  ASSERT_EQ(book->SheetsCount(), 2);
  auto added = book->SheetAt(2);
  EXPECT_EQ(book->ActiveSheet(), added);
  const char* heads[] = {"ID", "X", "Y", "Z", "Description"};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(added->CellValue(1, c), dvp::Value(heads[c - 1]));
  EXPECT_EQ(added->CellValue(2, 1), dvp::Value("P7"));
  EXPECT_EQ(added->CellValue(2, 2), dvp::Value(100.5));
  EXPECT_EQ(added->CellValue(2, 5), dvp::Value("manhole cover north "));
  // Read as a number, "0010" would lose its zeros.
  EXPECT_EQ(added->CellValue(4, 1), dvp::Value("0010"));   // an ID stays text
  EXPECT_TRUE(added->CellValue(3, 5).isEmpty());   // no description
  EXPECT_EQ(dv::InputFileName, path);
  ASSERT_EQ(dv::PointCount, 3);
  EXPECT_EQ(dv::Points[3].ID, "0010");
  EXPECT_EQ(dv::Points[1].Description, "manhole cover north ");
  EXPECT_EQ(dv::DataArea->Sheet(), added);
  // Three points under a header give rows 2 to 4 over the five columns A to E.
  EXPECT_EQ(Listed(out, "Label3"), "  Label Label3 \"$A$2:$E$4\" tip=\"$A$2:$E$4\"");
  EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"3 data points\\nPoint IDs/descriptions at columns: A/E\"");
  // Screen updating and automatic calculation are back on once the import ends.
  EXPECT_TRUE(excel->ScreenUpdating());
  EXPECT_EQ(excel->Calculation(), dvp::xl::kCalculationAutomatic);

  // The same file again adds another sheet.
  Run({"click hovFile", "answer file " + path, "close"});
  // A repeated import does not reuse the earlier sheet.
  EXPECT_EQ(book->SheetsCount(), 3);
}

TEST_F(TextImport, FilesWithoutPointsAreRefused) {
  // A data area over two survey points is set first, so the test can check that refused files
  // leave it alone.
  Survey(2);
  Run({"click hovSet", "answer range B:D", "close"});
  // An empty file, a comma file and a tab file all hold no readable point.
  for (const std::string& path : {File("empty.txt", ""), File("commas.csv", "P1,1,2,3\nP2,4,5,6\n"),
                                  File("tabs.txt", "P1\t1\t2\t3\n")}) {
    std::string out = Run({"click hovFile", "answer file " + path, "show", "close"});
    EXPECT_EQ(Lines(out, "[message]"),
              std::vector<std::string>{"[message] Dorvane | information | Invalid format -> OK"})
        << path;
    EXPECT_EQ(book->SheetsCount(), 1);
    EXPECT_EQ(dv::PointCount, 2);   // the table and the window stay as they were
    // The window still shows the earlier area, "$A$2:$E$3" for the two points.
    EXPECT_EQ(Listed(out, "Label7"), "  Label Label7 \"$A$2:$E$3\"");
  }
}

TEST_F(TextImport, CancelledDialogChangesNothing) {
  // The answer "cancel" stands for a cancelled dialog, so no path is taken.
  std::string out = Run({"click hovFile", "answer file cancel", "close"});
  EXPECT_NE(out.find("[file] Specify Input File: cancel"), std::string::npos) << out;
  EXPECT_EQ(book->SheetsCount(), 1);
  // The input file name stays empty after a cancel.
  EXPECT_EQ(dv::InputFileName, "");
}

TEST_F(TextImport, AFailingWriteIsReported) {
  std::string path = File("ok.txt", "P1 1 2 3\n");
  // The fault makes writing cell values fail during the import.
  dvp::faults::Arm("Range.Value", "Automation error", 3);
  std::string out = Run({"click hovFile", "answer file " + path, "close"});
  // Unlike a failed read, this message carries no reason after the path.
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | exclamation | Error reading file " + path + " -> OK"});
  // The screen and calculation settings are restored even when the write fails.
  EXPECT_TRUE(excel->ScreenUpdating());
  EXPECT_EQ(excel->Calculation(), dvp::xl::kCalculationAutomatic);
  EXPECT_FALSE(dv::DataArea);
}

}  // namespace
