// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori over a live headless Calc, end to end: `run --calc` defines the data area in the
// document open in Calc and imports a text file into it (unsaved), `export --calc` draws the same
// drawing as the export from the workbook file, a missing Calc is reported, `install --calc`
// puts the extension into Calc (uninstall takes it out) and its menu finds the installation
// whatever Calc's environment; a read-only document refuses the import with the reason; and a
// second start of the windowed run over the same Calc brings the open one forward instead.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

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

// Puts the named environment variables back as they were (set or unset) when it goes.
class SavedEnvironment {
 public:
  explicit SavedEnvironment(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& n : names_) {
      const char* v = std::getenv(n.c_str());
      values_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  ~SavedEnvironment() {
    for (std::size_t i = 0; i < names_.size(); ++i) {
      if (values_[i]) ::setenv(names_[i].c_str(), values_[i]->c_str(), 1);
      else ::unsetenv(names_[i].c_str());
    }
  }
  SavedEnvironment(const SavedEnvironment&) = delete;
  SavedEnvironment& operator=(const SavedEnvironment&) = delete;

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> values_;
};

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

TEST_F(CalcHost, AReadOnlyDocumentRefusesTheImportAndSaysWhy) {
  auto book = Load(Survey("shared.xlsx", 5), true);
  const std::string points = Write("pts.txt", "P1 1 2 3\nP2 4 5 6\n");
  Write("actions.txt", "click hovFile\nanswer file " + points + "\nclick hovCancel\n");
  Result r = Host("run --calc " + Pipe() + " --script actions.txt");
  EXPECT_TRUE(Has(r.out, "[message] Dorvane | exclamation | Error reading file " + points +
                             "\\nThe document 'shared.xlsx' is read-only in Calc: it cannot be changed -> OK"))
      << r.out;
  EXPECT_EQ(book->SheetsCount(), 1);
}

TEST_F(CalcHost, TheMenuFindsTheInstallationWhateverCalcsEnvironment) {
  Result r = Host("install --calc");
  ASSERT_EQ(r.status, 0) << r.out;
  const fs::path start = root / "home" / "calc" / "start-dorvane-rori";
  // The macro the menu runs names this installation's start script.
  const fs::path oxt = root / "home" / "calc" / "dorvane-rori.oxt";
  Result module = dvtest::RunCommand("/usr/bin/python3 -c \"import sys, zipfile; "
                                     "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('DorvaneRori/Launch.xba')"
                                     ".decode())\" '" + oxt.string() + "'");
  EXPECT_TRUE(Has(module.out, "sStart = &quot;" + start.string() + "&quot;")) << module.out;
  // In place of the real start (which would open windows), a script that leaves a mark.
  const fs::path mark = root / "started";
  std::ofstream(start, std::ios::trunc) << "#!/bin/sh\necho started > '" << mark.string() << "'\n";
  // The user's Calc, started from a desktop whose environment names no per-user folder of ours.
  const std::string pipe = Pipe() + "-menu";
  pid_t calc = 0;
  std::string why;
  {
    // Only Calc's start sees that environment; the tests after this one get the suite's back.
    const SavedEnvironment saved({"HOME", "DORVANE_HOME", "XDG_DATA_HOME"});
    ::unsetenv("DORVANE_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", (root / "elsewhere").c_str(), 1);
    try {
      calc = dvcalc::StartCalc({pipe, (root / "user" / ".config" / "libreoffice" / "4").string(), true, true});
    } catch (const dvp::PlatformError& e) {
      why = e.description();
    }
  }
  ASSERT_TRUE(why.empty()) << why;
  Result menu = dvtest::RunCommand("/usr/bin/python3 '" + std::string(std::getenv("DV_SOURCE_DIR")) +
                                   "/tests/calc/run_calc_macro.py' '" + pipe +
                                   "' 'vnd.sun.star.script:DorvaneRori.Launch.RunDorvane?language=Basic&location=application' 2>&1");
  for (int i = 0; i < 100 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  dvcalc::StopCalc(calc);
  EXPECT_EQ(menu.status, 0) << menu.out;
  EXPECT_TRUE(fs::exists(mark)) << "the menu's macro did not run the start script: " << menu.out;
}

TEST_F(CalcHost, ASecondStartBringsTheOpenRunForward) {
  Load(Survey("survey.xlsx", 20));
  // The first start: the add-in's windows over Calc (offscreen), open until it is stopped.
  const fs::path firstOut = root / "first.txt";
  Result started = Shell("QT_QPA_PLATFORM=offscreen '" + (bin / "host" / "dorvane-rori").string() + "' run --calc " +
                         Pipe() + " > '" + firstOut.string() + "' 2>&1 & echo $!");
  const pid_t first = std::atoi(started.out.c_str());
  ASSERT_GT(first, 0) << started.out;
  // It listens for later starts once its window is up.
  const std::string socket = dvtest::RunCommand("printf '%s\\n%s' '" + (root / "home").string() + "' '" + Pipe() +
                                                "' | sha1sum | cut -c1-16").out;
  const fs::path listening = fs::temp_directory_path() /
                             ("dorvane-rori-" + std::to_string(::getuid()) + "-" + socket.substr(0, 16));
  for (int i = 0; i < 300 && !fs::exists(listening); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(fs::exists(listening)) << listening << "\n" << Bytes(firstOut);
  const auto begin = std::chrono::steady_clock::now();
  Result second = Host("run --calc " + Pipe(), "QT_QPA_PLATFORM=offscreen");
  const auto took = std::chrono::steady_clock::now() - begin;
  ::kill(first, SIGTERM);
  int status = 0;
  ::waitpid(first, &status, 0);
  EXPECT_EQ(second.status, 0) << second.out;
  EXPECT_TRUE(Has(second.out, "Dorvane Rori is already open over this Calc: its window was brought to the front"))
      << second.out;
  EXPECT_LT(took, std::chrono::seconds(5));
  fs::remove(listening);   // a socket the stopped run could not take away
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
