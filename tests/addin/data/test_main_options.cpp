// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's options: start state from the settings, the scale box, check boxes, face-mode
// menu and colour button, each change written to the registry at once; and the refusals of a run.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "RunHarness.h"
#include "dvp/files.h"

namespace {

using dvtest::Listed;
using dvtest::Lines;
using dvtest::RunTest;
using dvtest::Stored;

constexpr int kSettings = 11;
constexpr int kSurfaceSettings = 8;   // the terrain surface's, written by the Surface dialog and its menu item

class MainOptions : public RunTest {
 protected:
  // Settings writes of a run that only opens and closes the window.
  int Baseline() {
    const int before = counter->writes;
    Run({"close"});
    return counter->writes - before;
  }
};

TEST_F(MainOptions, StartsFromTheStoredSettings) {
  struct Case {
    const char* delaunay;
    const char* checked;   // which items are checked: 3 characters
    const char* label;
  } cases[] = {{"100", "100", "all faces"}, {"010", "010", "boundary faces"}, {"001", "001", "disable 3D"},
               {"011", "011", "boundary faces"}, {"000", "000", "disable 3D"}};
  for (const auto& c : cases) {
    dvtest::StoreText("Delaunay", c.delaunay);
    dvtest::StoreNumber("AddNewLayer", 0);
    dvtest::StoreNumber("Connect", 1);
    dvtest::StoreText("AutoScale", "2.5");
    std::string out = Run({"show", "close"});
    EXPECT_NE(out.find("[show] Dorvane Rori 1.3"), std::string::npos) << out;
    EXPECT_NE(Listed(out, "chkLayers").find("value=0"), std::string::npos) << out;
    EXPECT_NE(Listed(out, "chkConnect").find("value=1"), std::string::npos) << out;
    EXPECT_NE(Listed(out, "txtScale").find("text=\"2.5\""), std::string::npos) << out;
    EXPECT_EQ(Listed(out, "Label5"), std::string("  Label Label5 \"") + c.label + "\"") << c.delaunay;
    const char* items[] = {"mnuAll", "mnuBound", "mnuNo"};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(Listed(out, items[i]).find("checked") != std::string::npos, c.checked[i] == '1')
          << c.delaunay << " " << Listed(out, items[i]);
  }
}

TEST_F(MainOptions, ScaleBoxFiltersKeysAndSavesEveryChange) {
  std::string out = Run({"select txtScale", "key txtScale Backspace", "type txtScale 1.2.5", "show", "close"});
  EXPECT_NE(Listed(out, "txtScale").find("text=\"1.25\""), std::string::npos) << out;
  EXPECT_EQ(dv::AutoScale, "1.25");
  EXPECT_EQ(Stored("AutoScale"), "1.25");

  // Three characters typed write all eleven settings three times.
  const int baseline = Baseline();
  counter->writes = 0;
  out = Run({"select txtScale", "type txtScale a-,", "type txtScale 7.5", "close"});
  EXPECT_EQ(dv::AutoScale, "7.5");
  EXPECT_EQ(counter->writes, baseline + 3 * kSettings);

  // An emptied box stores an empty scale.
  Run({"select txtScale", "key txtScale Backspace", "close"});
  EXPECT_EQ(Stored("AutoScale"), "");
}

TEST_F(MainOptions, CheckBoxesAreSavedAtOnce) {
  Run({"click chkConnect", "click chkLayers", "close"});
  EXPECT_TRUE(dv::Connect);
  EXPECT_FALSE(dv::AddNewLayer);
  EXPECT_EQ(Stored("Connect"), "1");
  EXPECT_EQ(Stored("AddNewLayer"), "0");
  Run({"click chkConnect", "close"});
  EXPECT_EQ(Stored("Connect"), "0");
}

TEST_F(MainOptions, FaceModeMenu) {
  std::string out = Run({"click hovGlobe", "menu mnuBound", "show", "close"});
  EXPECT_EQ(dv::Delaunay, "010");
  EXPECT_EQ(Stored("Delaunay"), "010");
  EXPECT_EQ(Listed(out, "Label5"), "  Label Label5 \"boundary faces\"");
  EXPECT_NE(Listed(out, "mnuBound").find("checked"), std::string::npos);
  EXPECT_EQ(Listed(out, "mnuNo").find("checked"), std::string::npos);

  // The checked item again keeps the mode and still saves.
  const int baseline = Baseline();
  counter->writes = 0;
  Run({"click hovGlobe", "menu mnuBound", "close"});
  EXPECT_EQ(counter->writes, baseline + kSettings);
  EXPECT_EQ(dv::Delaunay, "010");

  // Dismissing the menu changes nothing.
  counter->writes = 0;
  out = Run({"click hovGlobe", "close"});
  EXPECT_EQ(counter->writes, baseline);
  EXPECT_NE(out.find("[menu] menu3DOpt dismissed"), std::string::npos) << out;
  Run({"click hovGlobe", "menu mnuAll", "close"});
  EXPECT_EQ(Stored("Delaunay"), "100");
}

// What each stored Delaunay and TerrainSurface show in this version and in a version that knows
// only the three face modes (which checks an item for each "1" and names the first one): the
// terrain choice must read as "disable 3D" there, and a mode that such a version writes must win
// here. (What each version's export draws: test_write_points.cpp.)
TEST_F(MainOptions, StoredFaceChoicesInThisVersionAndAnOlderOne) {
  struct Case {
    const char* delaunay;
    int terrain;             // stored TerrainSurface; -1: not stored
    const char* checked;     // mnuAll mnuBound mnuNo mnuTerrain, here
    const char* label;       // Label5 here
    const char* olderLabel;  // Label5 in the older version
  } cases[] = {
      {"100", -1, "1000", "all faces", "all faces"},
      {"010", 0, "0100", "boundary faces", "boundary faces"},
      {"001", 0, "0010", "disable 3D", "disable 3D"},
      {"001", -1, "0010", "disable 3D", "disable 3D"},
      // What this version writes for the terrain surface: harmless where it is not known.
      {"001", 1, "0001", "terrain surface", "disable 3D"},
      // An older version picked a face mode after the terrain surface was chosen: its mode wins.
      {"100", 1, "1000", "all faces", "all faces"},
      {"010", 1, "0100", "boundary faces", "boundary faces"},
      // Values no version writes are read as the three modes always read them.
      {"000", 1, "0000", "disable 3D", "disable 3D"},
      {"0001", 1, "0000", "disable 3D", "disable 3D"},
  };
  auto older = [](const std::string& d) {
    auto at = [&](std::size_t i) { return d.size() > i && d[i] == '1'; };
    // With no "1" the label keeps its design caption, which is "disable 3D".
    return std::string(at(0) ? "all faces" : at(1) ? "boundary faces" : "disable 3D");
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.delaunay) + " " + std::to_string(c.terrain));
    dvtest::StoreText("Delaunay", c.delaunay);
    if (c.terrain >= 0) dvtest::StoreNumber("TerrainSurface", c.terrain);
    std::string out = Run({"show", "close"});
    const char* items[] = {"mnuAll", "mnuBound", "mnuNo", "mnuTerrain"};
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Listed(out, items[i]).find("checked") != std::string::npos, c.checked[i] == '1') << Listed(out, items[i]);
    EXPECT_EQ(Listed(out, "Label5"), std::string("  Label Label5 \"") + c.label + "\"");
    EXPECT_EQ(older(c.delaunay), c.olderLabel);
    dvtest::StoreNumber("TerrainSurface", 0);
  }
}

TEST_F(MainOptions, TerrainItemKeepsDelaunayForOlderVersions) {
  const int baseline = Baseline();
  counter->writes = 0;
  std::string out = Run({"click hovGlobe", "menu mnuTerrain", "show", "close"});
  EXPECT_EQ(Listed(out, "Label5"), "  Label Label5 \"terrain surface\"");
  EXPECT_EQ(Listed(out, "mnuNo").find("checked"), std::string::npos);
  EXPECT_NE(Listed(out, "mnuTerrain").find("checked"), std::string::npos);
  EXPECT_EQ(Stored("Delaunay"), "001");
  EXPECT_EQ(Stored("TerrainSurface"), "1");
  EXPECT_EQ(counter->writes, baseline + kSettings + kSurfaceSettings);

  // Another mode takes the terrain choice back; "disable 3D" too, though Delaunay stays "001".
  counter->writes = 0;
  Run({"click hovGlobe", "menu mnuNo", "close"});
  EXPECT_EQ(Stored("Delaunay"), "001");
  EXPECT_EQ(Stored("TerrainSurface"), "0");
  EXPECT_EQ(counter->writes, baseline + kSettings + kSurfaceSettings);
  EXPECT_FALSE(dv::TerrainChosen());
  Run({"click hovGlobe", "menu mnuTerrain", "click hovGlobe", "menu mnuAll", "close"});
  EXPECT_EQ(Stored("Delaunay"), "100");
  EXPECT_EQ(Stored("TerrainSurface"), "0");

  // The settings command of an older version writes only the eleven; a "100" it writes wins.
  Run({"click hovGlobe", "menu mnuTerrain", "close"});
  dvtest::StoreText("Delaunay", "100");
  out = Run({"show", "close"});
  EXPECT_EQ(Listed(out, "Label5"), "  Label Label5 \"all faces\"");
  EXPECT_FALSE(dv::TerrainChosen());
}

TEST_F(MainOptions, ColourButtonOnlyWithNewLayers) {
  std::string out = Run({"click hovColor", "answer color FF0000", "close"});
  EXPECT_NE(out.find("[color] FFFF00: FF0000"), std::string::npos) << out;
  EXPECT_EQ(dv::LayerColor, 255);
  EXPECT_EQ(Stored("LayerColor"), "255");

  const int baseline = Baseline();
  counter->writes = 0;
  out = Run({"click hovColor", "answer color cancel", "close"});
  EXPECT_EQ(dv::LayerColor, 255);
  EXPECT_EQ(counter->writes, baseline);

  // Without new layers the button does nothing: the queued answer stays unused.
  dvtest::StoreNumber("AddNewLayer", 0);
  const int unticked = Baseline();
  counter->writes = 0;
  out = Run({"click hovColor", "answer color 00FF00", "close"});
  EXPECT_EQ(out.find("[color]"), std::string::npos) << out;
  EXPECT_EQ(counter->writes, unticked);
  EXPECT_EQ(dv::LayerColor, 255);
}

TEST_F(MainOptions, OptionDialogsOpenFromTheMainWindow) {
  std::string out = Run({"click hovPStyle", "click Picture1(19)", "click hovOK", "click hovPText",
                         "click chkCoords(0)", "click hovOK2", "close"});
  EXPECT_NE(out.find("[show] Point Style"), std::string::npos) << out;
  EXPECT_NE(out.find("[show] Point Text"), std::string::npos) << out;
  EXPECT_EQ(Stored("PDMode"), "4");
  EXPECT_EQ(Stored("PDSurround"), "3");
  EXPECT_EQ(Stored("TxtOption"), "1000");
}

TEST_F(MainOptions, RunRefusals) {
  // No workbook open: nothing is read from or written to the registry.
  excel->CloseWorkbook(book);
  counter->calls = 0;
  std::string out = Run({"show"});
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | information | No active worksheet -> OK"});
  EXPECT_EQ(out.find("[show]"), std::string::npos);
  EXPECT_EQ(counter->calls, 0);

  dvp::RevokeActiveObject("Excel.Application");
  out = Run({"show"});
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{
                "[message] Dorvane | exclamation | Error in Process: ActiveX component can't create object -> OK"});
}

// The Help button: the help file in its viewer where both are installed, else the user guide in
// the system's browser; every program is started through the platform's launcher, which this
// fake stands in for, recording what it was asked to start and failing the programs it is told.
TEST_F(MainOptions, HelpOpensTheUserGuideOrTheInstalledHelpFile) {
  struct Launcher : dvp::fs::ProcessLauncher {
    std::vector<std::string> started;
    std::vector<dvp::fs::WindowStyle> styles;
    std::vector<std::string> missing;   // programs to fail with "File not found"
    dvp::fs::ProcessId Start(const std::string& cmd, dvp::fs::WindowStyle s) override {
      for (const std::string& m : missing)
        if (cmd.rfind(m + " ", 0) == 0) throw dvp::PlatformError("File not found", 53);
      started.push_back(cmd);
      styles.push_back(s);
      return 42;
    }
    bool IsRunning(dvp::fs::ProcessId) override { return false; }
    void Terminate(dvp::fs::ProcessId) override {}
  };
  const std::filesystem::path guide = root / "guide dir" / "index.html";
  const std::filesystem::path builtGuide =
      std::filesystem::path(std::getenv("DV_BINARY_DIR")) / "docs" / "guide" / "index.html";
  const std::filesystem::path helpFile = root / "drive_c" / "program files" / "Dorvane" / "dorvane.chm";
  // The installation folder without ProgramFilesDir in the registry.
  const std::string hh = "hh.exe c:\\program files\\Dorvane\\dorvane.chm";
  struct Case {
    const char* name;
    bool helpFile, guideInstalled, guideNamed;
    std::vector<std::string> missing;
    std::string started;   // the command line the launcher saw ("" for none)
    std::string message;   // the message box's text ("" for none)
  } cases[] = {
      {"the guide", false, true, true, {}, "xdg-open \"" + guide.string() + "\"", ""},
      {"the build's guide", false, true, false, {}, "xdg-open \"" + builtGuide.string() + "\"", ""},
      {"a help file and its viewer", true, true, true, {}, hh, ""},
      {"a help file without its viewer", true, true, true, {"hh.exe"}, "xdg-open \"" + guide.string() + "\"", ""},
      {"no guide", false, false, true, {}, "",
       "Error in Image2_Click: The user guide is not installed: " + guide.string() + " was not found"},
      {"no browser", false, true, true, {"xdg-open"}, "",
       "Error in Image2_Click: No program to show the user guide " + guide.string() +
           " could be started (xdg-open, of the package xdg-utils: File not found)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(guide.parent_path());
    std::filesystem::remove(helpFile);
    if (c.guideInstalled) {
      std::filesystem::create_directories(guide.parent_path());
      std::ofstream(guide) << "<html></html>";
    }
    if (c.helpFile) {
      std::filesystem::create_directories(helpFile.parent_path());
      std::ofstream(helpFile) << "help";
    }
    if (c.guideNamed) ::setenv("DORVANE_GUIDE", guide.c_str(), 1);
    else ::unsetenv("DORVANE_GUIDE");
    auto launcher = std::make_shared<Launcher>();
    launcher->missing = c.missing;
    auto previous = dvp::fs::SetProcessLauncher(launcher);
    const std::string out = Run({"click Image2", "close"});
    dvp::fs::SetProcessLauncher(previous);
    ::unsetenv("DORVANE_GUIDE");
    if (c.started.empty()) {
      EXPECT_TRUE(launcher->started.empty()) << launcher->started.front();
    } else {
      ASSERT_EQ(launcher->started.size(), 1u) << out;
      EXPECT_EQ(launcher->started[0], c.started);
      EXPECT_EQ(launcher->styles[0], dvp::fs::WindowStyle::NormalFocus);
    }
    if (c.message.empty()) EXPECT_EQ(out.find("[message]"), std::string::npos) << out;
    else EXPECT_NE(out.find("[message] Dorvane | exclamation | " + c.message), std::string::npos) << out;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(builtGuide)) << "the build keeps the guide in " << builtGuide;
}

}  // namespace
