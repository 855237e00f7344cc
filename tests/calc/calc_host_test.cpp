// dorvane-rori over a live headless Calc, end to end: `run --calc` defines the data area in the
// document open in Calc and imports a text file into it (unsaved), `export --calc` draws the same
// drawing as the export from the workbook file, a missing Calc is reported, and `install --calc`
// puts the extension into Calc (uninstall takes it out).
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <sstream>

#include "calc_docs.h"
#include "calc_test.h"
#include "live_calc.h"
#include "run_command.h"

namespace {

namespace fs = std::filesystem;
using dvp::Value;
using Result = dvtest::CommandResult;

using dvtest::Bytes;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CalcHost : public dvtest::CalcTest {
 protected:
  void SetUp() override {
    CalcTest::SetUp();
    if (HasFatalFailure()) return;
    bin = std::getenv("DV_BINARY_DIR");
    root = dir;
    fs::create_directories(root / "user");
    Result r = Host("install");
    ASSERT_EQ(r.status, 0) << r.out;
  }
  // A command as the user runs it: their own per-user folder and Calc profile, no display.
  Result Shell(const std::string& command, const std::string& env = "") {
    return dvtest::RunCommand("cd '" + root.string() + "' && env -u DISPLAY DORVANE_HOME='" + (root / "home").string() +
                              "' HOME='" + (root / "user").string() + "' " + env + " " + command + " < /dev/null 2>&1");
  }
  Result Host(const std::string& args, const std::string& env = "") {
    std::string command = "'";
    command += (bin / "host" / "dorvane-rori").string();
    command += "' ";
    command += args;
    return Shell(command, env);
  }
  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream(root / name, std::ios::binary) << content;
    return (root / name).string();
  }
  // A survey of `rows` points; a text cell ends the data below them.
  fs::path Survey(const std::string& name, int rows) {
    fs::path file = root / name;
    dvtest::WriteWorkbook(file, 1, [&](int, const auto& set) {
      dvtest::SurveyRows(rows, set);
      set(rows + 2, 2, Value("n/a"));
      set(rows + 2, 3, Value(5.0));
      set(rows + 2, 4, Value(5.0));
    });
    return file;
  }
  const std::string& Pipe() const { return dvtest::LiveCalc::Get().Pipe(); }

  fs::path bin, root;
};

TEST_F(CalcHost, RunFindsTheDataAreaAndTheFirstNonNumericCellInTheLiveSheet) {
  auto book = Load(Survey("survey.xlsx", 250));
  Write("actions.txt", "answer range B:D\nclick hovSet\nshow\nclick hovCancel\n");
  Result r = Host("run --calc " + Pipe() + " --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "[prompt] Data area: B:D")) << r.out;
  EXPECT_TRUE(Has(r.out, "\"250 data points\\nPoint IDs/descriptions at columns: A/E\\nnon-numeric data at address: B252\""))
      << r.out;
  EXPECT_TRUE(Has(r.out, "Label3 \"$A$2:$E$251\"")) << r.out;
  EXPECT_FALSE(Has(r.out, "Saved")) << r.out;
  // The data area is the selection in Calc now, and the document is as it was.
  EXPECT_EQ(app->SelectionAddress(), "$A$2:$E$251");
  EXPECT_TRUE(book->Saved());
}

TEST_F(CalcHost, TextImportAddsTheSheetToTheOpenDocumentAndSavesNothing) {
  const fs::path file = Survey("site.xlsx", 5);
  const std::string before = Bytes(file);
  auto book = Load(file);
  std::string points = Write("points.txt", "ID X Y Z Description\nP7 100.5 200.25 12 manhole cover north side\n"
                                           "P8 101 201 13\nP9,1,2,3\n");
  Write("actions.txt", "click hovFile\nanswer file " + points + "\nshow\nclick hovCancel\n");
  Result r = Host("run --calc " + Pipe() + " --script actions.txt");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "\"2 data points\\nPoint IDs/descriptions at columns: A/E\"")) << r.out;
  EXPECT_FALSE(Has(r.out, "Saved")) << r.out;

  // The sheet is in the document open in Calc, read back over UNO; nothing was saved.
  app->ActiveWorkbook();
  ASSERT_EQ(book->SheetsCount(), 2);
  auto sheet = book->SheetAt(2);
  EXPECT_EQ(book->ActiveSheet(), sheet);
  struct Cell {
    int row, col;
    Value want;
  } cells[] = {{1, 1, Value("ID")},      {1, 5, Value("Description")},          {2, 1, Value("P7")},
               {2, 2, Value(100.5)},     {2, 3, Value(200.25)},                 {2, 4, Value(12.0)},
               {2, 5, Value("manhole cover north ")}, {3, 1, Value("P8")},    {3, 5, Value()},
               {4, 1, Value()}};
  for (const auto& c : cells) EXPECT_EQ(sheet->CellValue(c.row, c.col), c.want) << c.row << "," << c.col;
  EXPECT_FALSE(book->Saved());
  EXPECT_EQ(Bytes(file), before);
}

TEST_F(CalcHost, ExportFromTheLiveSheetDrawsWhatTheWorkbookFileDraws) {
  const fs::path file = Survey("survey.xlsx", 400);
  Load(file);
  const std::string options = " --range B:D --tin all --labels ids,z,desc --decimals 2 --style 7 --size 0.5 "
                              "--displacement 0.25 --layers --color FF8000";
  Result live = Host("export --calc " + Pipe() + " --drawing live.dxf" + options);
  ASSERT_EQ(live.status, 0) << live.out;
  Result fromFile = Host("export survey.xlsx --drawing file.dxf" + options);
  ASSERT_EQ(fromFile.status, 0) << fromFile.out;
  EXPECT_TRUE(Has(live.out, "400 POINT")) << live.out;
  const std::string a = Bytes(root / "live.dxf"), b = Bytes(root / "file.dxf");
  EXPECT_GT(a.size(), 10000u);
  EXPECT_TRUE(a == b) << "the drawings differ";
  // Without --range the data area is found in the live sheet as in the file.
  live = Host("export --calc " + Pipe() + " --drawing live2.dxf --tin none");
  ASSERT_EQ(live.status, 0) << live.out;
  EXPECT_TRUE(Has(live.out, "400 POINT")) << live.out;
}

TEST_F(CalcHost, NoCalcOnThePipeSaysNoActiveWorksheetAndHowToStartOne) {
  struct Case {
    std::string args, env;
  } cases[] = {{"export --calc dv-nobody --drawing x.dxf", ""},
               {"run --calc dv-nobody --script actions.txt", "DORVANE_SOFFICE=/bin/false"}};
  Write("actions.txt", "show\n");
  for (const auto& c : cases) {
    Result r = Host(c.args, c.env);
    EXPECT_TRUE(Has(r.out, "No active worksheet")) << r.out;
    EXPECT_TRUE(Has(r.out, "no Calc answers on pipe 'dv-nobody'")) << r.out;
    EXPECT_TRUE(Has(r.out, "soffice --calc --accept=\"pipe,name=dv-nobody;urp;\"")) << r.out;
  }
}

TEST_F(CalcHost, RunStartsACalcWhenNoneListens) {
  const std::string pipe = Pipe() + "-started";
  Write("actions.txt", "show\nclick hovCancel\n");
  Result r = Host("run --calc " + pipe + " --script actions.txt");
  const std::string said = "Started Calc (process ";
  const std::size_t at = r.out.find(said);
  const bool started = at != std::string::npos;
  if (started) dvcalc::StopCalc(std::atoi(r.out.c_str() + at + said.size()));   // ours to stop
  EXPECT_TRUE(Has(r.out, ", headless) listening on pipe '" + pipe + "'")) << r.out;
  EXPECT_TRUE(started) << r.out;
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "[show] Dorvane Rori 1.3")) << r.out;   // a new spreadsheet is active
}

TEST_F(CalcHost, InstallPutsTheExtensionIntoCalcAndUninstallTakesItOut) {
  // The extensions the user's Calc profile has (the office's own list of them).
  const fs::path installed = root / "user" / ".config" / "libreoffice" / "4" / "user" / "uno_packages" / "cache" /
                             "uno_packages.pmap";
  Result r = Host("install --calc");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Calc extension: org.tarnwell.dorvane-rori added")) << r.out;
  EXPECT_TRUE(Has(Bytes(installed), "dorvane-rori.oxt")) << installed;
  const fs::path start = root / "home" / "calc" / "start-dorvane-rori";
  EXPECT_TRUE(Has(Bytes(start), "run --calc dorvane-rori")) << Bytes(start);
  r = Host("uninstall --yes");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(Has(r.out, "Calc extension: org.tarnwell.dorvane-rori removed")) << r.out;
  EXPECT_FALSE(Has(Bytes(installed), "dorvane-rori.oxt")) << installed;
  EXPECT_FALSE(fs::exists(start));
}

}  // namespace
