// The point style and point text dialogs, driven as a user drives them.
#include "../data/RunHarness.h"
#include "dialogs/frmStyle.h"
#include "dialogs/frmText.h"

namespace {

using dvtest::Listed;
using dvtest::Lines;
using dvtest::Stored;

class OptionDialogs : public dvtest::RunTest {
 protected:
  template <class F>
  std::string Show(const std::vector<std::string>& script) {
    std::ostringstream out;
    dvp::ui::SetView(std::make_shared<dvp::ui::ScriptedView>(out, script));
    F form;
    form.ShowModal();
    dvp::ui::SetView(nullptr);
    return out.str();
  }
  static std::string Picture(const std::string& out, int i) {
    return Listed(out, "Picture1(" + std::to_string(i) + ")");
  }
};

TEST_F(OptionDialogs, StyleOpensWithTheStoredFigureAndStoresTheChosenOne) {
  dv::PDMode = 3, dv::PDSurround = 2;
  std::string out = Show<dv::frmStyle>({"show", "click hovOK"});
  EXPECT_NE(out.find("[show] Point Style"), std::string::npos);
  EXPECT_NE(Picture(out, 13).find("figure13_sel"), std::string::npos) << out;
  EXPECT_NE(Picture(out, 12).find("figure12"), std::string::npos);
  EXPECT_EQ(Picture(out, 12).find("_sel"), std::string::npos);
  EXPECT_EQ(Stored("PDMode"), "3");
  EXPECT_EQ(Stored("PDSurround"), "2");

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
  EXPECT_EQ(dv::PDSize, "1.23");
  EXPECT_EQ(dv::TxtInsert, "1.23");
  EXPECT_EQ(Stored("PDSize"), "1.23");

  // Enter in the size box copies and moves on; Enter in the displacement box goes to OK.
  out = Show<dv::frmStyle>({"select txtSize", "type txtSize 2.5", "key txtSize Enter", "show", "click hovCancel"});
  EXPECT_NE(Listed(out, "txtInsert").find("text=\"2.5\""), std::string::npos) << out;
  EXPECT_NE(Listed(out, "txtInsert").find("focused"), std::string::npos) << out;
  out = Show<dv::frmStyle>({"select txtSize", "type txtSize 2.5", "key txtSize Enter", "select txtInsert",
                            "type txtInsert 0.7", "key txtInsert Enter", "show", "click hovOK"});
  EXPECT_NE(Listed(out, "hovOK").find("focused"), std::string::npos) << out;
  EXPECT_EQ(dv::PDSize, "2.5");
  EXPECT_EQ(dv::TxtInsert, "0.7");
  EXPECT_EQ(Stored("TxtInsert"), "0.7");
}

TEST_F(OptionDialogs, StyleRefusesASizeOfZeroOrNoNumber) {
  for (const char* size : {"0", "0.000", ""}) {
    dv::PDSize = "5";
    dvtest::StoreText("PDSize", "5");
    std::vector<std::string> script = {"select txtSize", "key txtSize Backspace"};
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
  std::string out = Show<dv::frmStyle>({"select txtSize", "type txtSize 0.001", "click hovOK"});
  EXPECT_TRUE(Lines(out, "[message]").empty()) << out;
  EXPECT_EQ(Stored("PDSize"), "0.001");
}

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
  Show<dv::frmText>({"select txtDecimals", "type txtDecimals 5x", "click hovOK2"});
  EXPECT_EQ(dv::NumDecimals, 5);
  // Emptied and left: "0", stored as 0.
  std::string out = Show<dv::frmText>({"select txtDecimals", "key txtDecimals Backspace", "click chkCoords(0)",
                                       "show", "click hovOK2"});
  EXPECT_NE(Listed(out, "txtDecimals").find("text=\"0\""), std::string::npos) << out;
  EXPECT_EQ(Stored("NumDecimals"), "0");
}

TEST(Decimals, PastedTextIsReadLenientlyAndHeldToFifteen) {
  struct Case {
    const char* text;
    int decimals;
  } cases[] = {{"", 0}, {"4", 4}, {"12", 12}, {"2.5", 2}, {"3.5", 4}, {"99999999", 15},
               {"1e30", 15}, {"-3", 0}, {"abc", 0}, {"7abc", 7}};
  for (const auto& c : cases) EXPECT_EQ(dv::DecimalsOf(c.text), c.decimals) << c.text;
}

}  // namespace
