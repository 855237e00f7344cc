// SPDX-License-Identifier: GPL-3.0-or-later
// The point style and point text dialogs, driven as a user drives them.
#include "../data/RunHarness.h"
#include "dialogs/frmStyle.h"
#include "dialogs/frmSurface.h"
#include "dialogs/frmText.h"
#include "read_file.h"

namespace {

using dvtest::Listed;
using dvtest::Lines;
using dvtest::Stored;

// The fixture runs a dialog on its own, without the main window, and returns the transcript of the
// scripted view.
class OptionDialogs : public dvtest::RunTest {
 protected:
  template <class F>
  std::string Show(const std::vector<std::string>& script) {
    std::ostringstream out;
    // The scripted view is installed before the form is built. The form then shows through it and
    // takes its input from the script until ShowModal returns.
    dvp::ui::SetView(std::make_shared<dvp::ui::ScriptedView>(out, script));
    F form;
    form.ShowModal();
    // The view is cleared so later runs in the same test start without it.
    dvp::ui::SetView(nullptr);
    return out.str();
  }
  // Picture1 is a control array, and this gives the listing of element i.
  static std::string Picture(const std::string& out, int i) {
    return Listed(out, "Picture1(" + std::to_string(i) + ")");
  }
};

// The selected picture is surround × 5 + mode, and the stored values 3 and 2 give 2×5+3 = 13.
// Picture 19 maps back to mode 4 and surround 3. OK stores both values even when they are
// unchanged.
TEST_F(OptionDialogs, StyleOpensWithTheStoredFigureAndStoresTheChosenOne) {
  dv::PDMode = 3, dv::PDSurround = 2;
  std::string out = Show<dv::frmStyle>({"show", "click hovOK"});
  EXPECT_NE(out.find("[show] Point Style"), std::string::npos);
  EXPECT_NE(Picture(out, 13).find("figure13_sel"), std::string::npos) << out;
  EXPECT_NE(Picture(out, 12).find("figure12"), std::string::npos);
  // Only the chosen picture carries the "_sel" look.
  EXPECT_EQ(Picture(out, 12).find("_sel"), std::string::npos);
  EXPECT_EQ(Stored("PDMode"), "3");
  EXPECT_EQ(Stored("PDSurround"), "2");

  // A second click on the selected picture leaves it selected rather than clearing it.
  out = Show<dv::frmStyle>({"click Picture1(19)", "click Picture1(19)", "show", "click hovOK"});
  EXPECT_NE(Picture(out, 19).find("figure19_sel"), std::string::npos) << out;
  EXPECT_EQ(Picture(out, 13).find("_sel"), std::string::npos) << out;
  EXPECT_EQ(dv::PDMode, 4);
  EXPECT_EQ(dv::PDSurround, 3);

  // Stored values outside the pictures select the first one.
  for (auto [mode, surround] : {std::pair{7, 0}, std::pair{0, 4}, std::pair{-1, 1}}) {
    dv::PDMode = static_cast<std::int16_t>(mode), dv::PDSurround = static_cast<std::int16_t>(surround);
    out = Show<dv::frmStyle>({"show", "click hovCancel"});
    EXPECT_NE(Picture(out, 0).find("figure00_sel"), std::string::npos) << mode << " " << surround;
  }
}

TEST_F(OptionDialogs, StyleSizeAndDisplacement) {
  // The second point is refused; leaving the size box copies it into the displacement.
  std::string out = Show<dv::frmStyle>({"select txtSize", "type txtSize -1.2.3a,", "click hovOK"});
  // The minus, the second point, the letter and the comma are all refused, which turns "-1.2.3a,"
  // into "1.23".
  EXPECT_EQ(dv::PDSize, "1.23");
  // Leaving the size box on the way to OK copies the size into the displacement.
  EXPECT_EQ(dv::TxtInsert, "1.23");
  EXPECT_EQ(Stored("PDSize"), "1.23");

  // Enter in the size box copies and moves on; Enter in the displacement box goes to OK.
  out = Show<dv::frmStyle>({"select txtSize", "type txtSize 2.5", "key txtSize Enter", "show", "click hovCancel"});
  // Enter copies the size into the displacement box and moves the focus there.
  EXPECT_NE(Listed(out, "txtInsert").find("text=\"2.5\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "txtInsert").find("focused"), std::string::npos) << out;
  out = Show<dv::frmStyle>({"select txtSize", "type txtSize 2.5", "key txtSize Enter", "select txtInsert",
                            "type txtInsert 0.7", "key txtInsert Enter", "show", "click hovOK"});
  // Enter in the displacement box only moves the focus to OK. The script clicks it.
  EXPECT_NE(Listed(out, "hovOK").find("focused"), std::string::npos) << out;
  EXPECT_EQ(dv::PDSize, "2.5");
  EXPECT_EQ(dv::TxtInsert, "0.7");
  EXPECT_EQ(Stored("TxtInsert"), "0.7");
}

// Zero, zero with decimals and an empty box are refused on OK. The message shows and the focus
// returns to the size box, with the dialog still open.
TEST_F(OptionDialogs, StyleRefusesASizeOfZeroOrNoNumber) {
  for (const char* size : {"0", "0.000", ""}) {
    dv::PDSize = "5";
    dvtest::StoreText("PDSize", "5");
    std::vector<std::string> script = {"select txtSize", "key txtSize Backspace"};
    // With no text to type, the Backspace alone leaves the box empty.
    if (*size) script.push_back(std::string("type txtSize ") + size);
    script.insert(script.end(), {"click Picture1(7)", "click hovOK", "show", "click hovCancel"});
    std::string out = Show<dv::frmStyle>(script);
    EXPECT_EQ(Lines(out, "[message]"),
              std::vector<std::string>{"[message] Dorvane | information | Invalid point size -> OK"})
        << size;
    EXPECT_NE(Listed(out, "txtSize").find("focused"), std::string::npos) << out;
    // Taken over in memory, not saved.
    EXPECT_EQ(dv::PDSize, size);
    EXPECT_EQ(dv::PDMode, 2);
    EXPECT_EQ(Stored("PDSize"), "5");
  }
  // A small positive size such as 0.001 passes and is saved.
  std::string out = Show<dv::frmStyle>({"select txtSize", "type txtSize 0.001", "click hovOK"});
  EXPECT_TRUE(Lines(out, "[message]").empty()) << out;
  EXPECT_EQ(Stored("PDSize"), "0.001");
}

// TxtOption holds one 0/1 flag for each of chkCoords(0) to chkCoords(3). Checking box 2 clears box
// 1 and keeps box 0, so "1100" becomes "1010".
TEST_F(OptionDialogs, TextDialogFlags) {
  dv::TxtOption = "1100";
  dv::NumDecimals = 3;
  std::string out = Show<dv::frmText>({"show", "click chkCoords(2)", "show", "click hovOK2"});
  EXPECT_NE(out.find("[show] Point Text"), std::string::npos);
  EXPECT_NE(Listed(out, "chkCoords(0)").find("value=1"), std::string::npos) << out;
  EXPECT_NE(Listed(out, "txtDecimals").find("text=\"3\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "txtDecimals").find(" enabled"), std::string::npos) << out;
  EXPECT_EQ(dv::TxtOption, "1010");
  EXPECT_EQ(Stored("TxtOption"), "1010");
  EXPECT_EQ(Stored("NumDecimals"), "3");

  // Unchecking the checked coordinate box disables the decimals; they are still stored.
  out = Show<dv::frmText>({"click chkCoords(2)", "show", "click chkCoords(3)", "click hovOK2"});
  // With box 2 unchecked and no other coordinate box checked, the decimals box is shown disabled.
  // Its value is still saved.
  EXPECT_NE(Listed(out, "txtDecimals").find("disabled"), std::string::npos) << out;
  EXPECT_EQ(Stored("TxtOption"), "1001");
  EXPECT_EQ(Stored("NumDecimals"), "3");

  // Cancel keeps memory and registry as they were.
  out = Show<dv::frmText>({"click chkCoords(0)", "click chkCoords(1)", "click hovCancel2"});
  EXPECT_EQ(dv::TxtOption, "1001");
  EXPECT_EQ(Stored("TxtOption"), "1001");

  // A short stored text is padded.
  dv::TxtOption = "01";
  out = Show<dv::frmText>({"show", "click hovOK2"});
  EXPECT_NE(Listed(out, "chkCoords(1)").find("value=1"), std::string::npos) << out;
  EXPECT_EQ(dv::TxtOption, "0100");
}

TEST_F(OptionDialogs, TextDialogDecimals) {
  dv::TxtOption = "0100";
  dv::NumDecimals = 2;
  // A second digit is refused; a selected digit is replaced.
  Show<dv::frmText>({"type txtDecimals 7", "click hovOK2"});
  EXPECT_EQ(dv::NumDecimals, 2);
  // The selected digit is replaced by 5, and the letter after it is refused.
  Show<dv::frmText>({"select txtDecimals", "type txtDecimals 5x", "click hovOK2"});
  EXPECT_EQ(dv::NumDecimals, 5);
  // Emptied and left: "0", stored as 0.
  std::string out = Show<dv::frmText>({"select txtDecimals", "key txtDecimals Backspace", "click chkCoords(0)",
                                       "show", "click hovOK2"});
  EXPECT_NE(Listed(out, "txtDecimals").find("text=\"0\""), std::string::npos) << out;
  EXPECT_EQ(Stored("NumDecimals"), "0");
}

class SurfaceDialog : public OptionDialogs {
 protected:
  // Each test starts from the same surface settings in memory. The registry starts empty, so
  // Stored gives "<missing>" for any setting not yet saved.
  void SetUp() override {
    OptionDialogs::SetUp();
    dv::TerrainSurface = false;
    dv::MaxEdge = "40", dv::BreaklineCodes = "KERB", dv::ContourInterval = "0.5", dv::MajorEvery = 10;
    dv::Datum = "-2", dv::LandXmlFile = "", dv::TinFaces = "polyface";
  }
};

TEST_F(SurfaceDialog, OpensWithTheSettingsAndSavesThemOnOK) {
  // OK saves all eight settings, including the ones left unchanged. chk3DFace switches TinFaces
  // from "polyface" to "3dface", and the box shows value=0 for "polyface".
  std::string out = Show<dv::frmSurface>({"show", "select txtBreaklines", "type txtBreaklines KERB, DITCH",
                                          "select txtLandXml", "type txtLandXml c:\\out\\site.xml",
                                          "click chk3DFace", "click hovOK3"});
  EXPECT_NE(out.find("[show] Surface"), std::string::npos);
  EXPECT_NE(Listed(out, "txtMaxEdge").find("text=\"40\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "txtMajor").find("text=\"10\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "txtDatum").find("text=\"-2\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "chk3DFace").find("value=0"), std::string::npos) << out;
  const std::pair<const char*, const char*> stored[] = {
      {"MaxEdge", "40"}, {"BreaklineCodes", "KERB, DITCH"}, {"ContourInterval", "0.5"}, {"MajorEvery", "10"},
      {"Datum", "-2"}, {"LandXmlFile", "c:\\out\\site.xml"}, {"TinFaces", "3dface"}, {"TerrainSurface", "0"}};
  for (const auto& [name, value] : stored) EXPECT_EQ(Stored(name), value) << name;

  // Cancel keeps memory and registry as they were.
  Show<dv::frmSurface>({"select txtMaxEdge", "type txtMaxEdge 7", "click chk3DFace", "click hovCancel3"});
  EXPECT_EQ(dv::MaxEdge, "40");
  EXPECT_EQ(Stored("MaxEdge"), "40");
  EXPECT_EQ(dv::TinFaces, "3dface");
}

TEST_F(SurfaceDialog, KeysGoThroughEachBoxsFilter) {
  // Each box is emptied, typed into and listed. The edge and interval boxes take digits and one
  // point, the major box takes digits only, and the datum also takes a leading minus. The
  // breakline box takes any text.
  struct Case {
    const char* box;
    const char* typed;
    const char* shown;
  } cases[] = {
      {"txtMaxEdge", "1a.2.5-", "1.25"},
      {"txtInterval", ",0.2.5", "0.25"},
      {"txtMajor", "1.5x-", "15"},
      {"txtDatum", "-12.-5", "-12.5"},   // a minus only in front
      {"txtDatum", "5-", "5"},
      {"txtBreaklines", "kerb, toe of slope", "kerb, toe of slope"},
  };
  for (const auto& c : cases) {
    std::string out = Show<dv::frmSurface>({std::string("select ") + c.box, std::string("key ") + c.box + " Backspace",
                                            std::string("type ") + c.box + " " + c.typed, "show", "click hovCancel3"});
    EXPECT_NE(Listed(out, c.box).find(std::string("text=\"") + c.shown + "\""), std::string::npos)
        << c.box << " " << c.typed << "\n" << Listed(out, c.box);
  }
  // The minus replaces a selection that starts the box.
  std::string out = Show<dv::frmSurface>({"select txtDatum 0 1", "type txtDatum -", "show", "click hovCancel3"});
  EXPECT_NE(Listed(out, "txtDatum").find("text=\"-2\""), std::string::npos) << Listed(out, "txtDatum");
}

TEST_F(SurfaceDialog, RefusesOptionsThatAreNoNumbers) {
  // Zero, a lone point or minus, an empty major step, and a major step of 40000 are refused. Each
  // gives its own message and focuses the box.
  struct Case {
    const char* box;
    const char* text;   // "" empties the box
    const char* message;
  } cases[] = {
      {"txtMaxEdge", "0", "Invalid maximum edge"},   {"txtMaxEdge", ".", "Invalid maximum edge"},
      {"txtInterval", "0.0", "Invalid contour interval"}, {"txtMajor", "0", "Invalid major contour step"},
      {"txtMajor", "", "Invalid major contour step"},     {"txtMajor", "40000", "Invalid major contour step"},
      {"txtDatum", "-", "Invalid datum"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> script = {std::string("select ") + c.box, std::string("key ") + c.box + " Backspace"};
    if (*c.text) script.push_back(std::string("type ") + c.box + " " + c.text);
    script.insert(script.end(), {"click hovOK3", "show", "click hovCancel3"});
    std::string out = Show<dv::frmSurface>(script);
    EXPECT_EQ(Lines(out, "[message]"),
              std::vector<std::string>{std::string("[message] Dorvane | information | ") + c.message + " -> OK"})
        << c.box << " " << c.text;
    EXPECT_NE(Listed(out, c.box).find("focused"), std::string::npos) << out;
    // MaxEdge is never saved, even when another box fails, so any refusal stops all saving.
    EXPECT_EQ(Stored("MaxEdge"), "<missing>");   // nothing was saved
  }
  // Emptied boxes mean none: no maximum edge, no contours, no volumes.
  Show<dv::frmSurface>({"select txtMaxEdge", "key txtMaxEdge Backspace", "select txtInterval",
                        "key txtInterval Backspace", "select txtDatum", "key txtDatum Backspace", "click hovOK3"});
  EXPECT_EQ(Stored("MaxEdge"), "");
  EXPECT_EQ(Stored("ContourInterval"), "");
  EXPECT_EQ(Stored("Datum"), "");
}

TEST_F(SurfaceDialog, SaveLandXmlWritesTheDataAreasSurfaceAtOnce) {
  // Without a data area there is no surface to save.
  std::string out = Run({"click hovSurface", "click hovLandXml", "click hovCancel3", "close"});
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | information | Unspecified data area -> OK"});

  Survey(30);
  const std::filesystem::path xml = root / "site.xml";
  // The maximum edge is emptied, so no edge limit applies. The answer "site" is saved as
  // "site.xml".
  out = Run({"answer range B:D", "click hovSet", "click hovSurface", "select txtMaxEdge",
             "key txtMaxEdge Backspace", "answer file " + (root / "site").string(), "click hovLandXml",
             "click hovCancel3", "close"});
  // The survey's points lie on a line in plan: no surface, nothing written.
  EXPECT_EQ(Lines(out, "[message]"),
            std::vector<std::string>{"[message] Dorvane | information | Cannot make the terrain surface\\n(all "
                                     "points lie on one line in plan) -> OK"});
  EXPECT_FALSE(std::filesystem::exists(xml));

  // 7919 % 31 is 14, and 14·i % 31 differs for each i from 1 to 30 because 31 is prime. Column C
  // of the thirty rows therefore gets thirty distinct values, e.g. 2014 for row 2.
  for (int i = 1; i <= 30; ++i) Cell(i + 1, 3, 2000.0 + (i * 7919 % 31));   // spread them out
  // Row 6 holds P5, which gets P2's column C value and 1002 in column B. The message then reports
  // P5 at P2's plan position.
  Cell(6, 3, 2000.0 + (2 * 7919 % 31)), Cell(6, 2, 1000.0 + 2);                // P5 where P2 is
  out = Run({"answer range B:D", "click hovSet", "click hovSurface", "answer file " + (root / "site").string(),
             "click hovLandXml", "click hovCancel3", "close"});
  // One message only: the saved-file notice, which also carries the note about the shared
  // position.
  ASSERT_EQ(Lines(out, "[message]").size(), 1u) << out;
  EXPECT_NE(out.find("The terrain surface was saved as LandXML 1.2:\\n" + xml.string()), std::string::npos) << out;
  EXPECT_NE(out.find("P5 lies at the plan position of P2"), std::string::npos) << out;
  const std::string text = dvtest::ReadFile(xml);
  EXPECT_EQ(text.rfind("<?xml", 0), 0u);
  EXPECT_NE(text.find("<CgPoint name=\"P30\""), std::string::npos);
  // Saving a surface does not store the file name as a setting.
  EXPECT_EQ(Stored("LandXmlFile"), "<missing>");   // no setting changes
}

// DecimalsOf reads a leading number, including an exponent. 2.5 gives 2 and 3.5 gives 4, so halves
// go to the even neighbour. The result is held between 0 and 15, and text that is no number gives
// 0.
TEST(Decimals, PastedTextIsReadLenientlyAndHeldToFifteen) {
  struct Case {
    const char* text;
    int decimals;
  } cases[] = {{"", 0}, {"4", 4}, {"12", 12}, {"2.5", 2}, {"3.5", 4}, {"99999999", 15},
               {"1e30", 15}, {"-3", 0}, {"abc", 0}, {"7abc", 7}};
  for (const auto& c : cases) EXPECT_EQ(dv::DecimalsOf(c.text), c.decimals) << c.text;
}

}  // namespace
