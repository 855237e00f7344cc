// SPDX-License-Identifier: GPL-3.0-or-later
// The uninstall: its question, the spreadsheet menu and add-in, the registry keys, the files,
// and the log of every step, on a first and a second run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "core/MainMod.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/registry.h"
#include "dvp/run_folder.h"
#include "dvp/spreadsheet.h"
#include "dvp/ui.h"
#include "read_file.h"
#include "test_folder.h"
#include "uninstall/UninstallMod.h"

namespace {

namespace fs = std::filesystem;
using namespace dvp::ui;

// The spreadsheet as the uninstall sees it: its folder, its add-ins and its menu.
class FakeExcel : public dvp::xl::Application {
 public:
  // The folder the uninstall reports as the spreadsheet's path; Log() reads Dorvane-uninstall.log
  // from this folder, so pointing it at a missing folder leaves nowhere to write the log.
  std::string path;
  // Add-ins as name and installed flag; the accessors below take the 1-based index the uninstall
  // uses, so index 2 is the second entry, and 0 or past the end throws std::out_of_range.
  std::vector<std::pair<std::string, bool>> addins;
  std::vector<std::string> menu;
  std::shared_ptr<dvp::xl::Worksheet> ActiveSheet() const override { return nullptr; }
  std::shared_ptr<dvp::xl::Workbook> ActiveWorkbook() const override { return nullptr; }
  std::optional<dvp::xl::Range> InputBoxRange(const std::string&, const std::string&) override { return std::nullopt; }
  bool DisplayAlerts() const override { return true; }
  void SetDisplayAlerts(bool) override {}
  bool ScreenUpdating() const override { return true; }
  void SetScreenUpdating(bool) override {}
  int Calculation() const override { return dvp::xl::kCalculationAutomatic; }
  void SetCalculation(int) override {}
  bool IsNumber(const dvp::Value& v) const override { return v.isNumber(); }
  std::string Path() const override { return path; }
  int AddInsCount() const override { return static_cast<int>(addins.size()); }
  std::string AddInName(int i) const override { return addins.at(static_cast<std::size_t>(i - 1)).first; }
  bool AddInInstalled(int i) const override { return addins.at(static_cast<std::size_t>(i - 1)).second; }
  void SetAddInInstalled(int i, bool on) override { addins.at(static_cast<std::size_t>(i - 1)).second = on; }
  // Removes the caption only from bar 1; a missing caption throws the platform error whose text
  // the second run logs as the menu status.
  void DeleteMenuControl(int bar, const std::string& caption) override {
    auto it = std::find(menu.begin(), menu.end(), caption);
    if (bar != 1 || it == menu.end()) throw dvp::PlatformError("Invalid procedure call or argument", 5);
    menu.erase(it);
  }
};

// Keeps every message box as "title: prompt" with its buttons, so tests can check what the user
// was asked and how.
class RecordingView : public View {
 public:
  std::vector<std::pair<std::string, int>> messages;
  int answer = vbYes;
  // Returns the scripted answer only when the buttons share a bit with vbYesNoCancel; every other
  // box is acknowledged with vbOK.
  int MsgBox(const std::string& p, int b, const std::string& t) override {
    messages.push_back({t + ": " + p, b});
    return b & vbYesNoCancel ? answer : vbOK;
  }
  std::optional<std::string> InputRange(const std::string&, const std::string&) override { return std::nullopt; }
  bool GetOpenFileName(OpenFileName&) override { return false; }
  bool ChooseColor(ChooseColorRecord&) override { return false; }
  void ShowModal(Form&) override {}
  void ShowModeless(Form&) override {}
  void Closed(Form&) override {}
  void ShowPopup(Form&, PopupMenu&) override {}
  void Repaint(Control&) override {}
  void DoEvents() override {}
  Point CursorPos() override { return {}; }
  Point ScreenToClient(const Control&, Point p) override { return p; }
};

// Each test gets a fresh folder with the four installed files, a file the uninstall must not
// touch, a fake spreadsheet with the add-in second and the menu present, and both registry keys.
class UninstallTest : public ::testing::Test {
 protected:
  fs::path root, install, excelDir;
  std::shared_ptr<FakeExcel> excel = std::make_shared<FakeExcel>();
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<View> oldView;

  void SetUp() override {
    root = dvtest::FreshTestFolder("dv-uninstall-");
    // Set before the install folder is resolved, so every path the uninstall touches lies under
    // this test's own folder.
    setenv("DORVANE_HOME", root.c_str(), 1);
    dvp::reg::SetBackend(nullptr);
    install = dvp::fs::NativePath(dv::kDefaultInstallFolder);
    fs::create_directories(install);
    for (const char* f : {"starter2004p.xls", "dorvane2004p.xla", "dorvane.chm", "dorvane.exe"})
      std::ofstream(install / f) << "x";
    std::ofstream(install / "keep.txt") << "not ours";
    excelDir = root / "excel";
    fs::create_directories(excelDir);
    excel->path = excelDir.string();
    // Placing the add-in second is what the log's "add-in found at position 2" checks.
    excel->addins = {{"Analysis ToolPak", true}, {"dorvane2004p.xla", true}};
    excel->menu = {"&File", "&Dorvane Rori"};
    // Registering the fake as the running spreadsheet lets the uninstall find it; TearDown revokes
    // it so no later test sees it.
    dvp::RegisterActiveObject("Excel.Application", std::shared_ptr<dvp::xl::Application>(excel));
    // Creating Options under HKEY_CURRENT_USER also creates its parent Dorvane key, which the
    // tests expect the uninstall to remove after the child.
    for (auto [root_, path] : {std::pair{dvp::reg::HKEY_LOCAL_MACHINE, "Software\\Tarnwell\\Dorvane"},
                               std::pair{dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options"}}) {
      dvp::reg::HKEY k = 0;
      ASSERT_EQ(dvp::reg::RegCreateKeyExA(root_, path, &k), 0);
      dvp::reg::RegCloseKey(k);
    }
    // SetView returns the view it replaces, and TearDown puts it back.
    oldView = SetView(view);
  }
  void TearDown() override {
    SetView(oldView);
    dvp::RevokeActiveObject("Excel.Application");
    fs::remove_all(root);
  }
  std::string Log() const { return dvtest::ReadFile(excelDir / "Dorvane-uninstall.log"); }
  // True only if the key opens; the open key is closed again so the check leaves nothing open.
  bool KeyExists(dvp::reg::HKEY r, const char* path) {
    dvp::reg::HKEY k = 0;
    bool ok = dvp::reg::RegOpenKeyExA(r, path, 0, 0x3F, &k) == 0;
    if (ok) dvp::reg::RegCloseKey(k);
    return ok;
  }
};

// "text<blanks>status" per line, the status at column 45.
std::string Line(const std::string& text, const std::string& status) {
  // Pads the text to 44 characters so the status starts at column 45. For example, "Menu deleted"
  // has 12 characters and gets 32 blanks; text of 44 or more characters gets a single blank.
  std::string l = text;
  l.append(l.size() < 44 ? 44 - l.size() : 1, ' ');
  return l + status + "\r\n";
}

TEST_F(UninstallTest, NoOrCancelChangesNothing) {
  for (int answer : {vbNo, vbCancel}) {
    view->answer = answer;
    // Both answers return 1 and stop before any step, so both runs together show exactly two
    // questions.
    EXPECT_EQ(dv::Uninstall(), 1);
  }
  ASSERT_EQ(view->messages.size(), 2u);
  EXPECT_EQ(view->messages[0].first, "Uninstall Dorvane: Dorvane will be removed from your system. Proceed?");
  // The question offers Yes, No and Cancel, with Cancel as the default button.
  EXPECT_EQ(view->messages[0].second, vbYesNoCancel | vbDefaultButton3);
  EXPECT_TRUE(fs::exists(install / "dorvane.exe"));
  EXPECT_TRUE(KeyExists(dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane\\Options"));
  EXPECT_EQ(excel->menu.size(), 2u);
  EXPECT_FALSE(fs::exists(excelDir / "Dorvane-uninstall.log"));
}

// The expected log lists the keys child first and then parent, and logs files that were never
// installed as "File not found" rather than failing the run.
TEST_F(UninstallTest, FirstAndSecondRunWithTheirLogs) {
  // The exchange folders of earlier triangulations go; one a running triangulation holds stays.
  fs::create_directories(install / "exchange-7");
  std::ofstream(install / "exchange-7" / "resdvn") << "left by a killed run";
  std::optional<dvp::fs::RunFolder> running;
  // A live run folder inside the install folder must survive the uninstall; it is released only
  // after the check.
  running.emplace(install.string());
  const fs::path held = running->Native();
  EXPECT_EQ(dv::Uninstall(), 0);
  EXPECT_FALSE(fs::exists(install / "exchange-7"));
  EXPECT_TRUE(fs::exists(held));
  running.reset();
  const std::string first =
      Line("Excel path " + excelDir.string(), "OK") + Line("Menu deleted", "OK") +
      Line("add-in found at position", "2") + Line("add-in deleted", "OK") +
      Line("deleted Dorvane key at HKEY_LOCAL_MACHINE", "OK") + Line("deleted Options key at HKEY_CURRENT_USER", "OK") +
      Line("deleted Dorvane key at HKEY_CURRENT_USER", "OK") + Line("deleted starter2004p.xls", "OK") +
      Line("deleted dorvane2004p.xla", "OK") + Line("deleted dorvane.chm", "OK") + Line("deleted dorvane.exe", "OK") +
      Line("deleted datadvn", "File not found") + Line("deleted resdvn", "File not found") +
      Line("deleted cygwin1.dll", "File not found") + Line("deleted temp.dwg", "File not found") +
      Line("deleted temp.bak", "File not found");
  EXPECT_EQ(Log(), first);
  // The add-in is only marked as not installed; its entry stays in the list, so the second run
  // still finds it at position 2.
  EXPECT_FALSE(excel->addins[1].second);
  EXPECT_EQ(excel->menu, std::vector<std::string>{"&File"});
  EXPECT_FALSE(KeyExists(dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane"));
  EXPECT_FALSE(KeyExists(dvp::reg::HKEY_LOCAL_MACHINE, "Software\\Tarnwell\\Dorvane"));
  // Only the named files are deleted, so a file of the user's in the same folder stays.
  EXPECT_TRUE(fs::exists(install / "keep.txt"));
  EXPECT_FALSE(fs::exists(install / "dorvane.exe"));

  // A second run: every key and file fails, the run still completes.
  EXPECT_EQ(dv::Uninstall(), 0);
  std::string second = Log();
  EXPECT_NE(second.find(Line("Menu deleted", "Invalid procedure call or argument")), std::string::npos) << second;
  EXPECT_NE(second.find(Line("add-in found at position", "2")), std::string::npos);
  for (const char* k : {"deleted Dorvane key at HKEY_LOCAL_MACHINE", "deleted Options key at HKEY_CURRENT_USER",
                        "deleted Dorvane key at HKEY_CURRENT_USER"})
    EXPECT_NE(second.find(k + std::string(44 - std::string(k).size(), ' ') + "failed: lRet= "), std::string::npos)
        << k << "\n" << second;
  EXPECT_NE(second.find(Line("deleted dorvane.exe", "File not found")), std::string::npos);
  // Failures of the second run go to the log only; the user sees one question per run and no error
  // box.
  EXPECT_EQ(view->messages.size(), 2u);   // only the two questions
}

TEST_F(UninstallTest, AddInNotInstalledLogsPositionZero) {
  excel->addins = {{"Analysis ToolPak", true}};
  EXPECT_EQ(dv::Uninstall(), 0);
  // An add-in missing from the list is logged at position 0, and its removal is still reported as
  // OK.
  EXPECT_NE(Log().find(Line("add-in found at position", "0") + Line("add-in deleted", "OK")), std::string::npos);
}

TEST_F(UninstallTest, WithoutSpreadsheetTheRegistryAndFilesStillGo) {
  dvp::RevokeActiveObject("Excel.Application");
  EXPECT_EQ(dv::Uninstall(), 0);
  ASSERT_EQ(view->messages.size(), 2u);
  // Without a running spreadsheet the menu step fails with one exclamation box, and the remaining
  // steps still run.
  EXPECT_EQ(view->messages[1].first, "Dorvane: Error in DorvaneMenus: ActiveX component can't create object");
  EXPECT_EQ(view->messages[1].second, vbExclamation);
  EXPECT_FALSE(KeyExists(dvp::reg::HKEY_CURRENT_USER, "Software\\Tarnwell\\Dorvane"));
  EXPECT_FALSE(fs::exists(install / "dorvane.exe"));
}

TEST_F(UninstallTest, UnwritableLogFolderStillRemovesEverything) {
  // A log folder that does not exist must not stop the menu, registry and file removal.
  excel->path = (root / "no such folder").string();
  EXPECT_EQ(dv::Uninstall(), 0);
  EXPECT_EQ(excel->menu, std::vector<std::string>{"&File"});
  EXPECT_FALSE(KeyExists(dvp::reg::HKEY_LOCAL_MACHINE, "Software\\Tarnwell\\Dorvane"));
  EXPECT_FALSE(fs::exists(install / "dorvane.exe"));
}

}  // namespace
