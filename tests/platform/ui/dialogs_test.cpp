// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted view's answers to message boxes, the range prompt and the file and colour dialogs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "test_form.h"

namespace {

using namespace dvp::ui;
using dvtest::ScriptRun;

// Three answers are queued, and later boxes find none left, so they take their default button. A
// Yes on an OK-only box fits no button: it is logged as a script error and the box returns OK.
TEST(ScriptedDialogs, MessageBoxesTakeQueuedAnswersOrTheirDefaultButton) {
  ScriptRun run({"answer message Yes", "answer message cancel", "answer message Yes"});
  const int icons[] = {vbInformation, vbExclamation, vbQuestion, vbCritical, 0};
  EXPECT_EQ(MsgBox("Replace?", vbYesNo + vbQuestion, "Dorvane"), vbYes);
  EXPECT_EQ(MsgBox("Go on?", vbYesNoCancel + vbExclamation, "Dorvane"), vbCancel);
  EXPECT_EQ(MsgBox("Unspecified data area", vbOKOnly + vbInformation, "Dorvane"), vbOK)
      << "a Yes does not fit an OK box: reported, and the box gets OK";
  for (int icon : icons) MsgBox("x", icon, "T");
  EXPECT_EQ(MsgBox("a", vbYesNoCancel + vbDefaultButton3, "T"), vbCancel);
  EXPECT_EQ(MsgBox("b", vbYesNo + vbDefaultButton2, "T"), vbNo);
  // vbDefaultButton3 on a two-button box falls back to the first button.
  EXPECT_EQ(MsgBox("c", vbYesNo + vbDefaultButton3, "T"), vbYes);   // no third button
  EXPECT_EQ(MsgBox("d", vbOKCancel, "T"), vbOK);
  // The CR LF in the prompt is logged as a literal "\n", so each box stays on one output line.
  EXPECT_EQ(MsgBox("250 data points\r\nIDs in column A", 0, "Dorvane"), vbOK);
  EXPECT_EQ(run.out.str(),
            "[message] Dorvane | question | Replace? -> Yes\n"
            "[message] Dorvane | exclamation | Go on? -> Cancel\n"
            "[script] line 3: answer Yes does not fit a message box with OK\n"
            "[message] Dorvane | information | Unspecified data area -> OK\n"
            "[message] T | information | x -> OK\n"
            "[message] T | exclamation | x -> OK\n"
            "[message] T | question | x -> OK\n"
            "[message] T | critical | x -> OK\n"
            "[message] T | none | x -> OK\n"
            "[message] T | none | a -> Cancel\n"
            "[message] T | none | b -> No\n"
            "[message] T | none | c -> Yes\n"
            "[message] T | none | d -> OK\n"
            "[message] Dorvane | none | 250 data points\\nIDs in column A -> OK\n");
  EXPECT_EQ(run.view->Errors(), 1);
}

TEST(ScriptedDialogs, AnswersWaitForTheirOwnKindOfPrompt) {
  // Answers are taken per kind of prompt: the leading message answer stays queued while range
  // prompts use the range answers. A range prompt with none of its kind left returns nullopt.
  ScriptRun run({"answer message No", "answer range B:D", "answer range cancel",
                 "answer range Sheet2!$B$2:$D$300"});
  View& v = CurrentView();
  EXPECT_EQ(v.InputRange("Select data area", "Data area"), std::optional<std::string>("B:D"));
  EXPECT_EQ(v.InputRange("Select data area", "Data area"), std::nullopt);
  EXPECT_EQ(v.InputRange("Select data area", "Data area"),
            std::optional<std::string>("Sheet2!$B$2:$D$300"));
  EXPECT_EQ(v.InputRange("Select data area", "Data area"), std::nullopt) << "none left: cancel";
  EXPECT_EQ(run.view->PendingAnswers(), 1u);
  EXPECT_EQ(MsgBox("Sure?", vbYesNo, "Dorvane"), vbNo);
  EXPECT_EQ(run.out.str(),
            "[prompt] Data area: B:D\n"
            "[prompt] Data area: cancel\n"
            "[prompt] Data area: Sheet2!$B$2:$D$300\n"
            "[prompt] Data area: cancel\n"
            "[message] Dorvane | none | Sure? -> No\n");
}

TEST(ScriptedDialogs, AnAnswerMayFollowTheActionThatRaisesItsPrompt) {
  // The second click's box is followed in the script by a click, not an answer, so it takes its
  // default Yes. The third click's box takes the No that follows it.
  ScriptRun run({"click hovAsk", "answer message Yes", "click hovAsk", "click hovAsk",
                 "answer message No", "answer message Cancel"});
  dvtest::TestForm f;
  f.ShowModal();
  EXPECT_EQ(run.out.str(),
            "[show] Test Form\n"
            "[message] Dorvane | question | Save changes? -> Yes\n"
            "[message] Dorvane | question | Save changes? -> Yes\n"
            "[message] Dorvane | question | Save changes? -> No\n"
            "[close] frmTest\n");
  EXPECT_EQ(run.view->PendingAnswers(), 1u) << "the Cancel waits for a message box to come";
}

struct FileDialog {
  static OpenFileName Record() {
    OpenFileName ofn;
    // The filter strings are built with explicit lengths so that their embedded NULs are kept.
    ofn.lpstrFilter = std::string("Text Files (*.prn; *.txt; *.csv)\0*.prn;*.txt;*.csv\0", 50) +
                      std::string("All Files (*.*)\0*.*\0\0", 22);
    // The 257-byte buffer, all NUL, is one byte longer than nMaxFile.
    ofn.lpstrFile = std::string(257, '\0');
    ofn.nMaxFile = 256;
    ofn.lpstrTitle = "Specify Input File";
    ofn.Flags = 0x20180C;
    return ofn;
  }
};

TEST(ScriptedDialogs, OpenFileDialogFillsTheCallersBuffer) {
  const std::string dir = ::testing::TempDir();
  const std::string existing = dir + "dvp_ui_points.txt";
  std::ofstream(existing) << "1 0 0 0\n";
  // 256 characters fill all of nMaxFile, leaving no room for the closing NUL.
  const std::string tooLong = "/" + std::string(255, 'a');
  ScriptRun run({"answer file " + existing, "answer file " + dir + "dvp_ui_missing.txt",
                 "answer file cancel", "answer file " + tooLong});

  OpenFileName ofn = FileDialog::Record();
  ASSERT_TRUE(GetOpenFileNameA(ofn));
  // The buffer keeps its size: the chosen path is written at its start and the rest stays NUL.
  EXPECT_EQ(ofn.lpstrFile.size(), 257u);
  EXPECT_EQ(ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0')), existing);
  EXPECT_EQ(ofn.lpstrFile.find_first_not_of('\0', existing.size()), std::string::npos);

  // A refused answer leaves the fresh record's buffer all NUL.
  for (int i = 0; i < 4; ++i) {   // missing file, cancel, too long, none queued
    ofn = FileDialog::Record();
    EXPECT_FALSE(GetOpenFileNameA(ofn)) << i;
    EXPECT_EQ(ofn.lpstrFile, std::string(257, '\0')) << i;
  }
  // A path that only exists once mapped by the host's resolver.
  ScriptRun again({"answer file C:\\data\\p.txt"});
  // The resolver maps the scripted path to an existing file for the check, while the buffer and
  // the log keep the path as written.
  again.view->SetPathResolver([&](const std::string&) { return std::filesystem::path(existing); });
  ofn = FileDialog::Record();
  ASSERT_TRUE(GetOpenFileNameA(ofn));
  EXPECT_EQ(ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0')), "C:\\data\\p.txt");
  std::remove(existing.c_str());

  // Of the four refusals, only the missing file and the too-long path are counted as script
  // errors.
  EXPECT_EQ(run.view->Errors(), 2);
  EXPECT_EQ(again.out.str(), "[file] Specify Input File: C:\\data\\p.txt\n");
}

TEST(ScriptedDialogs, OpenFileDialogOutput) {
  ScriptRun run({"answer file /no/such/file.txt", "answer file cancel"});
  OpenFileName ofn = FileDialog::Record();
  EXPECT_FALSE(GetOpenFileNameA(ofn));
  EXPECT_FALSE(GetOpenFileNameA(ofn));
  // Flags of 0 lift the existence check, so the missing file is accepted. The empty title is
  // logged as "Open".
  ofn.Flags = 0;   // nothing must exist
  ofn.lpstrTitle.clear();
  ScriptRun again({"answer file /no/such/file.txt"});
  EXPECT_TRUE(GetOpenFileNameA(ofn));
  EXPECT_EQ(run.out.str(),
            "[script] line 1: file not found: /no/such/file.txt\n"
            "[file] Specify Input File: cancel\n"
            "[file] Specify Input File: cancel\n");
  EXPECT_EQ(again.out.str(), "[file] Open: /no/such/file.txt\n");
}

TEST(ScriptedDialogs, ColourDialogReadsRrggbbAndReturnsRedPlus256GreenPlus65536Blue) {
  // rrggbb is read in either case and logged in upper case, and "colour" is taken as well as
  // "color". Each log line shows the colour before and after: the starting 65535 = 255 + 255·256
  // prints as FFFF00, and 00FF80 becomes 255·256 + 128·65536.
  ScriptRun run({"answer color 00FF80", "answer color cancel", "answer colour ff0000"});
  ChooseColorRecord cc;
  cc.rgbResult = 65535;   // yellow
  cc.Flags = CC_RGBINIT | CC_PREVENTFULLOPEN;
  ASSERT_TRUE(ChooseColorA(cc));
  EXPECT_EQ(cc.rgbResult, 255 * 256 + 128 * 65536);
  EXPECT_FALSE(ChooseColorA(cc));
  EXPECT_EQ(cc.rgbResult, 255 * 256 + 128 * 65536) << "cancel keeps the colour";
  ASSERT_TRUE(ChooseColorA(cc));
  EXPECT_EQ(cc.rgbResult, 255);
  EXPECT_FALSE(ChooseColorA(cc)) << "no answer left: cancel";
  EXPECT_EQ(run.out.str(),
            "[color] FFFF00: 00FF80\n"
            "[color] 00FF80: cancel\n"
            "[color] 00FF80: FF0000\n"
            "[color] FF0000: cancel\n");
}

}  // namespace
