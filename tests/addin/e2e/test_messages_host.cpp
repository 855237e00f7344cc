// SPDX-License-Identifier: GPL-3.0-or-later
// What dorvane-rori says when it cannot do what it was asked, end to end as a user meets it in a
// shell: each message names what is wrong (the cell, the line, the file and the system's reason).
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "run_command.h"
#include "test_support/zip_parts.h"

namespace {

namespace fs = std::filesystem;

using Result = dvtest::CommandResult;   // standard output and error together

const std::string kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A one-sheet workbook whose sheet XML holds `rows` (the <row> elements).
std::map<std::string, std::string> Workbook(const std::string& rows) {
  return {
      {"[Content_Types].xml",
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>"},
      {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                      "</Relationships>"},
      {"xl/workbook.xml", "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"" + kRel.substr(0, kRel.size() - 1) + "\"><sheets>"
                          "<sheet name=\"Points\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" + kRel + "worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                   "<sheetData>" + rows + "</sheetData></worksheet>"},
  };
}

std::string InlineText(const std::string& cell, const std::string& text) {
  return "<c r=\"" + cell + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host program is looked up under the build folder named by DV_BINARY_DIR, so the tests
    // run only where that variable is set.
    host = fs::path(std::getenv("DV_BINARY_DIR")) / "host" / "dorvane-rori";
    // The process id keeps test processes running at the same time apart; remove_all then clears
    // anything a former run with the same id left behind.
    root = fs::temp_directory_path() / ("dv-messages-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    // Installed before the chown below, so the install runs with the rights of whoever runs the
    // tests.
    Result r = Host("install", false);
    ASSERT_EQ(r.status, 0) << r.out;
    // The superuser may read anything: refusals by permission are met as another user.
    if (::geteuid() == 0) {
      // As the superuser, the whole folder is handed to nobody, so that runs made as nobody
      // through setpriv can still write and create files in it.
      ASSERT_EQ(dvtest::RunCommand("chown -R nobody '" + root.string() + "'").status, 0);
    }
  }
  void TearDown() override {
    // The small file system is unmounted before the folder is removed, so remove_all meets a plain
    // directory at its mount point.
    if (!tiny.empty()) ::umount(tiny.c_str());
    fs::remove_all(root);
  }

  // Runs the host in the test's folder; `asUser` as a user without the superuser's rights.
  Result Host(const std::string& args, bool asUser) {
    // setpriv is added only when both asUser is set and the tests run as the superuser; otherwise
    // the host runs as the current user. Arguments are pasted in unquoted, so callers quote paths
    // that need it.
    const std::string who = asUser && ::geteuid() == 0 ? "setpriv --reuid=nobody --regid=nogroup --clear-groups " : "";
    // Standard input comes from /dev/null, so any prompt that reads input meets end of file; 2>&1
    // puts error output in the same text that the messages are searched in.
    return dvtest::RunCommand("cd '" + root.string() + "' && env -u DISPLAY DORVANE_HOME='" + (root / "home").string() +
                              "' " + who + "'" + host.string() + "' " + args + " < /dev/null 2>&1");
  }
  std::string Write(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  // The rows give X 1000+i, Y 2000+i%97 and Z 5; row 100, for instance, is P100,1100,2003,5,pt.
  // The path is returned as a string for use in arguments.
  std::string Survey(const std::string& name, int rows) {
    std::ostringstream s;
    s << "ID,X,Y,Z,Description\n";
    for (int i = 1; i <= rows; ++i) s << "P" << i << "," << 1000 + i << "," << 2000 + i % 97 << ",5,pt\n";
    return Write(root / name, s.str());
  }
  // A small file system that fills up (root only); empty when it cannot be had.
  fs::path Tiny() {
    // One mount serves the whole test: later calls return the same folder, so files left there by
    // one case are still there for the next.
    if (!tiny.empty()) return tiny;
    fs::path dir = root / "tiny";
    fs::create_directories(dir);
    // The 64 KiB tmpfs needs the superuser and a successful mount; mode 1777 lets nobody write
    // there too. On failure tiny stays empty, so TearDown unmounts nothing.
    if (::geteuid() != 0 || ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=1777") != 0) return {};
    tiny = dir;
    return tiny;
  }

  fs::path host, root, tiny;
};

TEST_F(Messages, EachSaysWhatIsWrong) {
  struct Case {
    const char* what;
    // Makes the files and returns the command's arguments; empty to skip (with the reason in
    // `skipped`).
    std::function<std::string(std::string& skipped)> setup;
    std::vector<std::string> said;
    bool asUser = false;
    std::function<void()> after = [] {};   // checks of what the files hold afterwards
  };
  // There are 3000 lines of a few tens of bytes each, so the text runs well past the 64 KiB of the
  // small file system.
  std::ostringstream many;   // a text import whose sheet does not fit on the full disk
  for (int i = 1; i <= 3000; ++i)
    many << "P" << i << " " << 481000 + i << ".5 " << 5411000 + i % 89 << ".25 " << 100 + i % 7 << " kerb stone\n";
  const std::string points3000 = many.str();
  std::string before;   // the workbook on the full disk before the save
  // The script opens the text-import window, names pts.txt in the file dialog that follows, and
  // then clicks hovCancel.
  const std::string import = "click hovFile\nanswer file " + (root / "pts.txt").string() + "\nclick hovCancel\n";
  const Case cases[] = {
      {"a data area of more than 32767 rows",
       [&](std::string&) { Survey("long.csv", 40000); return "export long.csv --range B:D"; },
       {"Error in CheckRange2: Overflow (the X Y Z numbers from B2 run on past row 32767 of B:D, the most a data "
        "area can hold; pick fewer rows, or split the points)"}},
      {"a header-only area",
       [&](std::string&) { Write(root / "head.csv", "ID,X,Y,Z,Description\n"); return "export head.csv --range B:D"; },
       {"Error in CheckRange2: Overflow (no row of X Y Z numbers in the first 32767 rows of B:D; the first cell "
        "with a value is B1, which holds the text \"X\")"}},
      {"numbers stored as text",
       [&](std::string&) {
         // B1 is a text header, while B and C of rows 2 to 5 hold numbers written as inline text.
         // Only D holds a real number, so no row has three numbers.
         std::string rows = "<row r=\"1\">" + InlineText("B1", "X") + "</row>";
         for (int r = 2; r <= 5; ++r)
           rows += "<row r=\"" + std::to_string(r) + "\">" + InlineText("B" + std::to_string(r), "481000.5") +
                   InlineText("C" + std::to_string(r), "5411000") + "<c r=\"D" + std::to_string(r) + "\"><v>3</v></c></row>";
         dvtest::WriteZip((root / "astext.xlsx").string(), Workbook(rows));
         return "export astext.xlsx --range B:D";
       },
       {"Error in CheckRange2: Overflow (no row of X Y Z numbers in the first 32767 rows of B:D; B2 holds the text "
        "\"481000.5\" (a number stored as text))"}},
      {"formulas without stored results",
       [&](std::string&) {
         std::string rows;
         // Column B holds a formula with no <v> at all, and column C one with an empty <v>. Both
         // are formulas without a stored result.
         for (int r = 2; r <= 5; ++r)
           rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) + "\"><f>A1*2</f></c><c r=\"C" +
                   std::to_string(r) + "\"><f>A1*3</f><v></v></c></row>";
         dvtest::WriteZip((root / "formulas.xlsx").string(), Workbook(rows));
         return "export formulas.xlsx --range B:D";
       },
       {"Error in CheckRange2: Overflow (no row of X Y Z numbers in the first 32767 rows of B:D; B2 holds a formula "
        "whose result the file does not hold (the workbook was saved without calculating it: open it in a "
        "spreadsheet program, calculate it and save it))"}},
      {"a workbook saved in place on a full disk",
       [&](std::string& skipped) -> std::string {
         fs::path t = Tiny();
         // The comma expression stores the reason in skipped and returns "", which the loop below
         // treats as skipped.
         if (t.empty()) return skipped = "needs the superuser to mount a small file system", "";
         dvtest::WriteZip((t / "w.xlsx").string(), Workbook("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"));
         // The workbook's bytes are kept through cat so that after can compare them once the
         // failed save is done.
         before = dvtest::RunCommand("cat '" + (t / "w.xlsx").string() + "'").out;
         Write(root / "pts.txt", points3000);
         Write(root / "import.txt", import);
         return "run '" + (t / "w.xlsx").string() + "' --script import.txt";
       },
       {"Cannot write '" + (root / "tiny" / "w.xlsx").string() + "': No space left on device (the workbook was left as "
        "it was)"},
       false,
       [&] { EXPECT_EQ(dvtest::RunCommand("cat '" + (root / "tiny" / "w.xlsx").string() + "'").out, before); }},
      {"a workbook written whole on a full disk",
       [&](std::string& skipped) -> std::string {
         fs::path t = Tiny();
         if (t.empty()) return skipped = "needs the superuser to mount a small file system", "";
         // This removes the workbook that the previous case left on the same mount, so that this
         // save meets the full disk on its own. The later checks then show that no part of it was
         // written.
         fs::remove(t / "w.xlsx");
         Write(t / "w.csv", "ID,X,Y,Z\nP1,1,2,3\n");
         Write(root / "pts.txt", points3000);
         Write(root / "import.txt", import);
         return "run '" + (t / "w.csv").string() + "' --script import.txt";
       },
       {"Cannot save '" + (root / "tiny" / "w.xlsx").string() + "': No space left on device (the workbook was left as "
        "it was)"}},
      {"an unreadable point file",
       [&](std::string&) {
         Write(root / "secret.txt", "P1 1 2 3\n");
         // With no permission bits set, only a run made as nobody is refused; the superuser could
         // still read the file.
         fs::permissions(root / "secret.txt", fs::perms::none);
         return "export secret.txt";
       },
       {"Error reading file " + (root / "secret.txt").string() + ": Permission denied"}, true},
      {"an existing but unreadable drawing",
       [&](std::string&) {
         Survey("few.csv", 3);
         Write(root / "locked.dxf", "  0\nEOF\n");
         // The file is writable but not readable by its owner, so opening it for reading fails
         // even though it exists.
         fs::permissions(root / "locked.dxf", fs::perms::owner_write);
         return "export few.csv --range B:D --drawing locked.dxf";
       },
       {"Cannot open the drawing '" + (root / "locked.dxf").string() +
        "': Permission denied; nothing was drawn and the file was left as it was"},
       true},
      {"a quote that is never closed",
       [&](std::string&) {
         Write(root / "quote.csv", "ID,X,Y,Z,Description\nP1,1,2,3,ok\nP2,4,5,6,\"kerb\nP3,7,8,9,lost\n");
         return "export quote.csv --range B:D";
       },
       {"'" + (root / "quote.csv").string() +
        "' is not a valid .csv file: the quote that opens a field in line 3 is never closed"}},
      {"a file name that is too long",
       [&](std::string&) { return "export " + std::string(300, 'n') + ".csv"; },
       {"Cannot use '" + (root / (std::string(300, 'n') + ".csv")).string() +
        "': the name is too long (a file or folder name may have at most 255 bytes, a whole path 4095)"}},
      {"a loop of symbolic links",
       [&](std::string&) {
         // Each link names the other, so resolving either one never reaches a file.
         fs::create_symlink("loop-b.csv", root / "loop-a.csv");
         fs::create_symlink("loop-a.csv", root / "loop-b.csv");
         return "export loop-a.csv";
       },
       {"Cannot use '" + (root / "loop-a.csv").string() +
        "': its symbolic links go round in a loop (or lead through more than 40 links)"}},
      {"a coordinate too large for a drawing",
       [&](std::string&) {
         // The X of 6e18 is still below the limit, but with --scale 2 it becomes 1.2e19, which is
         // over the 1e19 limit and refused before drawing.
         Write(root / "far.csv", "ID,X,Y,Z\nP1,1,2,3\nP2,6e18,2,3\n");
         return "export far.csv --range B:D --scale 2 --drawing far.dxf";
       },
       {"Coordinate too large for a drawing: the X of point P2 (cell far!B3) is 6E+18, 1.2E+19 with the scale "
        "factor; a drawing takes coordinates smaller than 1E+19 in size. Nothing was drawn.",
        "the drawing was not written"}},
  };
  for (const Case& c : cases) {
    std::string skipped;
    const std::string args = c.setup(skipped);
    // Skipped cases print a line in gtest's own style and the loop goes on, so one case without a
    // mount does not skip the rest.
    if (args.empty()) {
      std::cout << "[ SKIPPED  ] " << c.what << ": " << skipped << "\n";
      continue;
    }
    // Files made by setup after SetUp belong to the superuser, so they are handed to nobody again
    // before a run as nobody.
    if (c.asUser && ::geteuid() == 0) dvtest::RunCommand("chown -R nobody '" + root.string() + "'");
    Result r = Host(args, c.asUser);
    EXPECT_EQ(r.status, 1) << c.what << "\n" << r.out;
    for (const std::string& s : c.said) EXPECT_NE(r.out.find(s), std::string::npos) << c.what << "\n" << s << "\n" << r.out;
    // Every failure must come out in words rather than as the text of a std::filesystem exception.
    EXPECT_EQ(r.out.find("filesystem error"), std::string::npos) << c.what << "\n" << r.out;
    c.after();
  }
  // far.dxf is checked only after all the cases have run, so no case may create it.
  EXPECT_FALSE(fs::exists(root / "far.dxf")) << "nothing is written for a coordinate a drawing cannot hold";
  // These checks apply only when the small file system could be mounted; w.csv is the source of
  // the last full-disk case.
  if (!tiny.empty()) {
    EXPECT_FALSE(fs::exists(tiny / "w.xlsx")) << "the .csv source's workbook was not written in part";
    EXPECT_TRUE(fs::exists(tiny / "w.csv"));
  }
}

}  // namespace
