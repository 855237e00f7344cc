// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori run end to end: install, then runs of the main window over workbooks with the
// user's actions from a script, as a user starts them from a shell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "read_file.h"
#include "run_command.h"
#include "test_folder.h"

namespace {

namespace fs = std::filesystem;

using Result = dvtest::CommandResult;   // out: standard output and error together

// Each test gets its own scratch folder with a per-user folder at root/home prepared by a
// successful install, and the binary is only ever started through Host, so every run shares that
// folder and its settings.
class RunHost : public ::testing::Test {
 protected:
  // ASSERT_* in SetUp returns from SetUp only, but gtest then skips the test body, so no test runs
  // without an installed add-in.
  void SetUp() override {
    const char* bin = std::getenv("DV_BINARY_DIR");
    // getenv gives null when DV_BINARY_DIR is unset; the test build must export it to point at the
    // build tree.
    ASSERT_NE(bin, nullptr);
    host = fs::path(bin) / "host" / "dorvane-rori";
    ASSERT_TRUE(fs::exists(host)) << host;
    root = dvtest::FreshTestFolder("dv-run-");
    // Install writes into root/home, the same DORVANE_HOME every later Host call uses, so runs
    // find the add-in registered; AnAddinThatIsNotRegisteredIsHintedOnce copies this prepared
    // folder.
    Result r = Host("install");
    ASSERT_EQ(r.status, 0) << r.out;
    ASSERT_NE(r.out.find("registered as Dorvane2004P.Dorvane"), std::string::npos) << r.out;
  }
  // Removes the scratch folder with everything the runs wrote, including the per-user folder, so
  // no state reaches the next test.
  void TearDown() override { fs::remove_all(root); }

  // Runs with root as the working folder, so relative names such as survey.csv or --drawing
  // site.dxf resolve there; args go unquoted, so the shell splits them into words, and 2>&1 puts
  // errors in out alongside the run's own lines.
  Result Host(const std::string& args) {
    // No display: a run without a script has no windows to open.
    std::string cmd = "cd '" + root.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DORVANE_HOME='" +
                      (root / "home").string() + "' '" + host.string() + "' " + args + " 2>&1";
    // With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM removed, a run without --script fails
    // (status 2 in RefusalsAndScriptErrors), so runs that open windows depend on the script.
    return dvtest::RunCommand(cmd);
  }
  std::string Write(const std::string& name, const std::string& content) {
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned; binary mode keeps "\n" untranslated and an existing file is overwritten.
    std::ofstream(root / name, std::ios::binary) << content;
    return (root / name).string();
  }
  std::string Read(const std::string& name) const { return dvtest::ReadFile(root / name); }
  // A survey sheet: heading, IDs in A, `rows` points in B:D, descriptions in E.
  std::string SurveyCsv(const std::string& name, int rows) {
    std::ostringstream s;
    s << "ID,X,Y,Z,Description\n";
    for (int i = 1; i <= rows; ++i) s << "P" << i << "," << 100 + i << "," << 200 + i << "," << i % 7 << ",pt" << i << "\n";
    return Write(name, s.str());
  }

  fs::path host, root;
};

TEST_F(RunHost, DefinesADataAreaChangesOptionsAndCloses) {
  // The 250 points fill sheet rows 2 to 251.
  std::string book = SurveyCsv("survey.csv", 250);
  // Appended after SurveyCsv's stream has closed, this row becomes sheet row 252 with "n/a" in B,
  // which is the "non-numeric data at address: B252" expected below.
  std::ofstream(book, std::ios::app) << ",n/a,5,5,\n";
  std::string script = Write("actions.txt",
                             "# define the data area, then options\n"
                             "click hovSet\n"
                             "answer range B:D\n"
                             "select txtScale\n"
                             "type txtScale 0.5\n"
                             "click chkConnect\n"
                             "click hovGlobe\n"
                             "menu mnuAll\n"
                             "show\n"
                             "click hovCancel\n");
  // The answer line is taken by the prompt hovSet opens; the typed scale, the checkbox and the
  // menu choice are options that the settings command reads back later.
  Result r = Host("run survey.csv --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[show] Dorvane Rori 1.3"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[prompt] Data area: B:D"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"250 data points\\nPoint IDs/descriptions at columns: A/E\\nnon-numeric data at address: B252\""),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("[menu] menu3DOpt -> mnuAll"), std::string::npos) << r.out;
  // Nothing was added to the workbook: it is not written.
  EXPECT_FALSE(fs::exists(root / "survey.xlsx"));

  // Runs in the same DORVANE_HOME, so it shows the options the previous run stored: the 0.5 typed
  // into txtScale and the clicked chkConnect.
  Result s = Host("settings");
  EXPECT_NE(s.out.find("AutoScale = \"0.5\""), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("Connect = True"), std::string::npos) << s.out;
  EXPECT_NE(s.out.find("Delaunay = \"100\""), std::string::npos) << s.out;
}

TEST_F(RunHost, ImportedSheetIsSavedBesideTheCsv) {
  SurveyCsv("book.csv", 2);
  // Blank-separated lines after a heading; "first" on the A1 line becomes its description.
  Write("points.txt", "ID X Y Z\nA1 1 2 3 first\nA2 4 5 6\n");
  // The file answer is an absolute path, so the import does not depend on the run's working
  // folder.
  Write("actions.txt", "click hovFile\nanswer file " + (root / "points.txt").string() + "\nshow\nclose\n");
  Result r = Host("run book.csv --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\"2 data points\\nPoint IDs/descriptions at columns: A/E\""), std::string::npos) << r.out;
  // A .csv cannot hold a second sheet, so the imported sheet makes the run save book.xlsx beside
  // the csv.
  EXPECT_NE(r.out.find("Saved the workbook as " + (root / "book.xlsx").string()), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(root / "book.xlsx"));
  // Read back by the independent reader: two sheets, the import on the second.
  std::string py = "/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.load_workbook('" +
                   (root / "book.xlsx").string() +
                   "'); ws = wb.worksheets[1]; print(len(wb.worksheets), [c.value for c in ws[2]])\"";
  EXPECT_EQ(dvtest::RunCommand(py).out, "2 ['A1', 1, 2, 3, 'first']\n");
}

// A NAME.xlsx that is there already is not the .csv's workbook: the import goes beside it and the
// file stays byte for byte as it was.
TEST_F(RunHost, CsvWorkbookNeverReplacesAnExistingXlsx) {
  SurveyCsv("book.csv", 2);
  // The existing file is not a real workbook; the run has to leave it untouched and choose "book
  // (Dorvane).xlsx" instead.
  Write("book.xlsx", "not ours: a file the user keeps");
  Write("points.txt", "ID X Y Z\nA1 1 2 3 first\nA2 4 5 6\n");
  Write("actions.txt", "click hovFile\nanswer file " + (root / "points.txt").string() + "\nclose\n");
  Result r = Host("run book.csv --script actions.txt");
  EXPECT_NE(r.out.find("that file is there already"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find((root / "book (Dorvane).xlsx").string()), std::string::npos) << r.out;
  EXPECT_EQ(Read("book.xlsx"), "not ours: a file the user keeps");
  ASSERT_TRUE(fs::exists(root / "book (Dorvane).xlsx"));
}

// The user's scenario: a workbook made by another program, a text import, Cancel. The workbook
// comes back whole with the new sheet: formula, styles, width, chart and defined name kept, every
// part it held byte for byte.
TEST_F(RunHost, TextImportKeepsTheWorkbookWhole) {
  // Builds a workbook with a styled heading, a fill, a SUM formula, a column width, a bar chart
  // and a defined name, so the read-back below can check each of them.
  const std::string make =
      "import sys, openpyxl\n"
      "from openpyxl.styles import Font, PatternFill\n"
      "from openpyxl.chart import BarChart, Reference\n"
      "from openpyxl.workbook.defined_name import DefinedName\n"
      "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Data'\n"
      "ws['A1'] = 'Heading'; ws['A1'].font = Font(bold=True, color='FF0000')\n"
      "ws['B1'].fill = PatternFill('solid', fgColor='FFFF00')\n"
      "for i in range(2, 12): ws['B%d' % i] = i\n"
      "ws['G2'] = '=SUM(B2:B11)'\n"
      "ws.column_dimensions['A'].width = 30\n"
      "ch = BarChart(); ch.add_data(Reference(ws, min_col=2, min_row=2, max_row=11)); ws.add_chart(ch, 'D5')\n"
      "wb.defined_names.append(DefinedName('Total', attr_text='Data!$G$2'))\n"
      "wb.save(sys.argv[1])\n";
  Write("make.py", make);
  ASSERT_EQ(dvtest::RunCommand("/usr/bin/python3 '" + (root / "make.py").string() + "' '" + (root / "book.xlsx").string() + "'").status, 0);
  // A copy of the untouched workbook, so the zip parts can be compared after the run.
  fs::copy_file(root / "book.xlsx", root / "before.xlsx");
  Write("pts.txt", "ID X Y Z\nP1 1 2 3 first\nP2\t4\t5\t6\nP3 7 8 9\n");
  // The script ends with Cancel, yet the workbook is saved, because the import changed it.
  Write("S", "click hovFile\nanswer file " + (root / "pts.txt").string() + "\nclick hovCancel\n");
  Result r = Host("run book.xlsx --script S");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[import] pts.txt: skipped 2 of 4 lines (not ID X Y Z description separated by blanks): "
                       "lines 1, 3\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Saved the workbook " + (root / "book.xlsx").string() + "\n"), std::string::npos) << r.out;

  // Every zip part except the workbook index, its relationships and the content types must read
  // the same before and after; the only new part allowed is the second sheet.
  const std::string check =
      "import sys, zipfile, openpyxl\n"
      "a, b = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2])\n"
      "index = {'xl/workbook.xml', 'xl/_rels/workbook.xml.rels', '[Content_Types].xml'}\n"
      "changed = [n for n in a.namelist() if n not in index and a.read(n) != b.read(n)]\n"
      "print('changed parts', changed, 'new parts', sorted(set(b.namelist()) - set(a.namelist())))\n"
      "wb = openpyxl.load_workbook(sys.argv[2]); ws = wb['Data']\n"
      "print(wb.sheetnames, ws['G2'].value, ws['A1'].font.b, ws['A1'].font.color.rgb, ws['B1'].fill.fgColor.rgb,\n"
      "      ws.column_dimensions['A'].width, len(ws._charts), [(d.name, d.attr_text) for d in wb.defined_names.definedName])\n"
      "print([[c.value for c in row] for row in wb['Sheet2'].iter_rows()])\n";
  Write("check.py", check);
  // Errors go into out, so a Python traceback shows up in the comparison message.
  Result c = dvtest::RunCommand("/usr/bin/python3 '" + (root / "check.py").string() + "' '" +
                                (root / "before.xlsx").string() + "' '" + (root / "book.xlsx").string() + "' 2>&1");
  // The second sheet holds the heading the import writes, P1 with "first", and P3 with no
  // description.
  EXPECT_EQ(c.out,
            "changed parts [] new parts ['xl/worksheets/sheet2.xml']\n"
            "['Data', 'Sheet2'] =SUM(B2:B11) True 00FF0000 00FFFF00 30.0 1 [('Total', 'Data!$G$2')]\n"
            "[['ID', 'X', 'Y', 'Z', 'Description'], ['P1', 1, 2, 3, 'first'], ['P3', 7, 8, 9, None]]\n");
}

TEST_F(RunHost, ExportWritesTheDrawingBack) {
  SurveyCsv("book.csv", 20);
  Write("actions.txt", "click hovSet\nanswer range B:D\nclick hovExport\n");
  // The drawing name is relative and resolves to root/site.dxf through Host's working folder.
  Result r = Host("run book.csv --drawing site.dxf --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Saved the drawing"), std::string::npos) << r.out;
  ASSERT_TRUE(fs::exists(root / "site.dxf")) << r.out;
  // The independent reader finds the 20 points.
  std::string py = "/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + (root / "site.dxf").string() +
                   "'); print(len(d.modelspace().query('POINT')))\"";
  // ezdxf counts POINT entities in modelspace; 20 matches one per csv row.
  EXPECT_EQ(dvtest::RunCommand(py).out, "20\n");
}

// A workbook that cannot be saved is reported and left alone; the drawing is still saved.
TEST_F(RunHost, AFailedWorkbookSaveDoesNotCostTheDrawing) {
  const std::string make = "/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); wb.active.append(['ID', "
                           "'X', 'Y', 'Z']); wb.active.append(['P1', 1, 2, 3]); wb.save('" +
                           (root / "book.xlsx").string() + "')\"";
  ASSERT_EQ(dvtest::RunCommand(make).status, 0);
  // The exact bytes before the run, compared at the end.
  const std::string before = Read("book.xlsx");
  // Replaces all permission bits with read-only for owner, group and others, so the run cannot
  // write the workbook in place.
  fs::permissions(root / "book.xlsx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Write("points.txt", "ID X Y Z\nA1 1 2 3\nA2 4 5 6\nA3 7 1 2\n");
  Write("actions.txt", "click hovFile\nanswer file " + (root / "points.txt").string() + "\nclick hovExport\n");
  Result r = Host("run book.xlsx --drawing site.dxf --script actions.txt");
  // Status 1 reports the failed workbook save even though the drawing was written.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("dorvane-rori run: Cannot save '" + (root / "book.xlsx").string() +
                       "': the file is read-only (the workbook was left as it was)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Saved the drawing " + (root / "site.dxf").string()), std::string::npos) << r.out;
  EXPECT_EQ(Read("book.xlsx"), before);
}

TEST_F(RunHost, RefusalsAndScriptErrors) {
  Write("actions.txt", "show\n");
  // No workbook given: the run shows the message box and still ends with status 0.
  Result r = Host("run --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[message] Dorvane | information | No active worksheet -> OK"), std::string::npos) << r.out;

  r = Host("run --no-spreadsheet --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("[message] Dorvane | exclamation | Error in Process: ActiveX component can't create object -> OK"),
            std::string::npos)
      << r.out;

  SurveyCsv("book.csv", 3);
  // Without a script, the run needs a display, which Host removes, so it ends with status 2.
  r = Host("run book.csv");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("No display for the windows"), std::string::npos) << r.out;

  Write("bad.txt", "click hovNothing\nclose\n");
  r = Host("run book.csv --script bad.txt");
  EXPECT_NE(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("no control hovNothing"), std::string::npos) << r.out;

  r = Host("run missing.xlsx --script actions.txt");
  EXPECT_NE(r.status, 0) << r.out;
  // The expected text ends in "\n", so the report must be a whole line.
  EXPECT_NE(r.out.find("dorvane-rori run: File not found: '" + (root / "missing.xlsx").string() + "'\n"),
            std::string::npos)
      << "a whole line: " << r.out;

  // A drawing whose result could not be kept stops the run before any window opens.
  fs::create_directories(root / "folder.dxf");
  r = Host("run book.csv --drawing folder.dxf --script actions.txt");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("dorvane-rori run: Cannot save the drawing '" + (root / "folder.dxf").string() +
                       "': it is a folder; nothing was drawn\n"),
            std::string::npos)
      << r.out;
  // No window opened, because the drawing was refused first.
  EXPECT_EQ(r.out.find("[show]"), std::string::npos) << r.out;
}

// Every window says when it closes, whoever closes it; range answers the prompt could not take
// and answers no dialog asked for are reported, not taken for Cancel or dropped.
TEST_F(RunHost, WindowsClosingAndAnswersThatFitNothingAreReported) {
  // The script's own comments give its line numbers, which must match the "[script] line N"
  // reports.
  SurveyCsv("book.csv", 5);
  Write("actions.txt",
        "click hovPStyle\n"
        "click hovOK\n"                       // the point style dialog closes itself
        "click hovSet\n"
        "answer range foo\n"                  // 4
        "click hovSet\n"
        "answer range Nope!B:D\n"             // 6
        "click hovSet\n"
        "answer range B2:D4,F2:H4\n"          // 8
        "answer color 00FF00\n"               // 9: no colour dialog comes
        "click hovCancel\n");                 // the main window closes itself
  Result r = Host("run book.csv --script actions.txt");
  // Status 1 comes from the script errors counted at the end.
  EXPECT_EQ(r.status, 1) << r.out;
  for (const char* line : {
           "[close] frmStyle\n",
           "[script] line 4: answer range foo is no reference of one block of cells (as B:D, $B$2:$D$300 or "
           "Sheet2!B:D)\n[prompt] Data area: cancel\n",
           "[script] line 6: answer range Nope!B:D names no sheet of the workbook (Nope)\n",
           "[script] line 8: answer range B2:D4,F2:H4 is no reference of one block of cells",
           "[close] frmMain\n",
           "[script] line 9: answer color 00FF00 was left unused: no prompt or dialog asked for it\n",
           "dorvane-rori run: the script had 3 error(s)\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;

  // Without a workbook no window opens, and the leftover actions say so.
  Write("two.txt", "click hovSet\nclick hovCancel\n");
  // No workbook means no window, so both actions stay unused.
  r = Host("run --script two.txt");
  EXPECT_NE(r.out.find("[script] 2 action(s) left unused because no window opened\n"), std::string::npos) << r.out;
}

TEST_F(RunHost, AnExportWithoutADrawingSaysWhereItsDrawingWent) {
  SurveyCsv("book.csv", 6);
  Write("actions.txt", "click hovSet\nanswer range B:D\nclick hovExport\n");
  Result r = Host("run book.csv --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  const auto told = r.out.find("[cad] no drawing is open (no --drawing given): the export draws into a new drawing "
                               "and saves it beside the workbook\n");
  EXPECT_NE(told, std::string::npos) << r.out;
  // The notice has to appear before the export's "Waiting for AutoCAD server" line.
  EXPECT_LT(told, r.out.find("Waiting for AutoCAD server")) << "said before the export starts";
  EXPECT_NE(r.out.find("[close] frmMessage\n"), std::string::npos) << r.out;
  // With no --drawing, the new drawing takes the workbook's name: book.csv gives book.dxf.
  EXPECT_NE(r.out.find("The export's new drawing was saved as " + (root / "book.dxf").string() + "\n"),
            std::string::npos)
      << r.out;
  EXPECT_TRUE(fs::exists(root / "book.dxf"));
}

TEST_F(RunHost, AFreshPerUserFolderIsPreparedOnFirstUse) {
  SurveyCsv("book.csv", 3);
  Write("actions.txt", "close\n");
  // Host is not used here, because it always points DORVANE_HOME at root/home, which SetUp already
  // prepared; root/fresh starts out empty.
  const std::string cmd = "cd '" + root.string() + "' && DORVANE_HOME='" + (root / "fresh").string() + "' '" +
                          host.string() + "' run book.csv --script actions.txt 2>&1";
  Result r = dvtest::RunCommand(cmd);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("prepared the per-user folder for dorvane-rori "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("[show] Dorvane Rori"), std::string::npos) << r.out;
  // The first run fills the empty per-user folder, including the program under drive_c.
  EXPECT_TRUE(fs::exists(root / "fresh" / "drive_c" / "Program Files" / "Dorvane" / "dorvane.exe"));
  // Once is enough.
  r = dvtest::RunCommand(cmd);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("prepared"), std::string::npos) << r.out;
}

TEST_F(RunHost, AnAddinThatIsNotRegisteredIsHintedOnce) {
  SurveyCsv("book.csv", 3);
  Write("actions.txt", "close\n");
  // A prepared folder whose registration of the add-in was taken out of the registry.
  const fs::path fresh = root / "fresh";
  // Starts from the folder install prepared in SetUp, so only the registration is missing.
  fs::copy(root / "home", fresh, fs::copy_options::recursive);
  const fs::path reg = fresh / "registry" / "HKEY_CURRENT_USER.reg";
  const std::string text = dvtest::ReadFile(reg);
  std::string kept;
  // Splits the file into blocks that each end after a blank line ("\n\n"); for "A\n\nB\n" the
  // blocks are "A\n\n" and "B\n", and the last block keeps whatever is left.
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\n\n", start);
    end = end == std::string::npos ? text.size() : end + 2;
    const std::string block = text.substr(start, end - start);
    // rfind with position 0 is a starts-with test: only blocks headed by that Classes key are
    // dropped, and all others are kept byte for byte.
    if (block.rfind("[HKEY_CURRENT_USER\\Software\\Classes", 0) != 0) kept += block;
    start = end;
  }
  // trunc rewrites the registry file with the kept blocks only.
  std::ofstream(reg, std::ios::binary | std::ios::trunc) << kept;
  const std::string cmd = "cd '" + root.string() + "' && DORVANE_HOME='" + fresh.string() + "' '" +
                          host.string() + "' run book.csv --script actions.txt 2>&1";
  Result r = dvtest::RunCommand(cmd);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Dorvane2004P.Dorvane: not registered (run 'dorvane-rori install' first)\n"),
            std::string::npos)
      << r.out;
  // find and rfind agree only when "install" appears at most once; the check above makes sure it
  // appears at all.
  EXPECT_EQ(r.out.find("install"), r.out.rfind("install")) << "one hint: " << r.out;
}

}  // namespace
