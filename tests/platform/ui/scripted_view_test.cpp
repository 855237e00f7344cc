// SPDX-License-Identifier: GPL-3.0-or-later
// The scripted view driving a form: actions, focus, pop-up menus, nested windows, the end of the
// script, hover buttons and the report of lines it cannot follow.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <sstream>
#include <fstream>

#include "dvp/error.h"
#include "test_form.h"

namespace {

using namespace dvp::ui;
using dvtest::ScriptRun;
using dvtest::TestForm;
using Log = std::vector<std::string>;

TEST(ScriptedView, UserStoryPrintsWhatTheUserSees) {
  // The comment line and the blank line are skipped. select focuses txtScale and selects its text,
  // so '1' replaces "1.00". The filter drops the second dot, leaving "1.25", and Tab moves the
  // focus on to chkConnect.
  ScriptRun run({
      "# change the scale, leave the box, tick a box, pick a face mode, answer a question",
      "select txtScale",
      "type txtScale 1.2.5",
      "key txtScale Tab",
      "",
      "click chkConnect",
      "click hovGlobe",
      "menu mnuBound",
      "click hovAsk",
      "answer message No",
      "show",
      "click hovCancel",
      "show",
  });
  TestForm f;
  // The pop-up menu opened by hovGlobe and the message box opened by hovAsk are answered by the
  // next script line while the click is still running. That is why mnuBound and answer 7 are
  // logged between the over and out of those buttons.
  f.ShowModal();
  EXPECT_EQ(run.out.str(),
            "[show] Test Form\n"
            "[menu] menu3DOpt -> mnuBound\n"
            "[message] Dorvane | question | Save changes? -> No\n"
            "Form frmTest \"Test Form\"\n"
            "  Label Label7 \"250 data points\\nIDs in column A\"\n"
            "  TextBox txtScale text=\"1.25\" tip=\"Scale up or down all coordinates\" enabled\n"
            "  CheckBox chkConnect \"Connect points\" value=1 focused\n"
            "  TextBox txtLocked text=\"\" enabled\n"
            "  PopupMenu menu3DOpt\n"
            "  MenuItem mnuAll \"all faces\" checked\n"
            "  MenuItem mnuBound \"boundary faces\"\n"
            "  HoverButton hovGlobe\n"
            "  HoverButton hovAsk\n"
            "  HoverButton hovDialog\n"
            "  HoverButton hovCancel\n"
            "[close] frmTest\n");   // closed by its own Cancel button
  // Each out is logged after its click has returned, when the polling timer finds the pointer
  // gone. The answer No reaches the handler as 7.
  EXPECT_EQ(f.log, (Log{"got txtScale", "change 1", "change 1.", "change 1.2", "change 1.25",
                        "lost txtScale", "got chkConnect", "chk 1", "hovGlobe over", "mnuBound",
                        "hovGlobe out", "hovAsk over", "answer 7", "hovAsk out", "hovCancel over",
                        "hovCancel out"}));
  EXPECT_FALSE(f.IsShown());
  EXPECT_EQ(run.view->Remaining(), 1u) << "the show after the window closed is left over";
  EXPECT_EQ(run.view->Errors(), 0);
}

TEST(ScriptedView, TypingIntoAnUnfocusedBoxStartsAfterItsText) {
  // Typing into a box without the focus inserts after its text, and each Backspace removes the
  // character before that caret. The select with 0 and 1 then picks only the leading "1".
  ScriptRun run({"type txtScale 5", "key txtScale Backspace", "key txtScale Backspace",
                 "type txtScale 9", "select txtScale 0 1", "type txtScale 3"});
  TestForm f;
  f.ShowModal();
  EXPECT_EQ(f.txtScale.Text(), "3.09");   // 1.00 -> 1.005 -> 1.0 -> 1.09 -> 3.09
}

TEST(ScriptedView, TabMovesTheFocusOnUnlessTheFilterDiscardsIt) {
  {
    // key txtLocked Tab gives txtLocked the focus, but its filter zeroes the Tab, so the focus
    // stays there for show. key txtScale Tab focuses txtScale and moves on to chkConnect, whose
    // Tab carries the focus on to txtLocked.
    ScriptRun run({"key txtLocked Tab", "show", "key txtScale Tab", "key chkConnect Tab"});
    TestForm f;
    f.ShowModal();
    EXPECT_NE(run.out.str().find("  TextBox txtLocked text=\"\" enabled focused\n"),
              std::string::npos);
    EXPECT_EQ(f.log, (Log{"got txtScale", "lost txtScale", "got chkConnect"}));
    EXPECT_EQ(f.ActiveControl(), &f.txtLocked);
  }
  {
    // From the last control that takes the focus, Tab wraps round, skipping disabled ones.
    ScriptRun run({"key second Tab"});
    Form g("g", "");
    // The label after second takes no focus, so second is the last control Tab reaches. Its Tab
    // wraps round past the disabled box to first.
    TextBox first(g, "first"), disabled(g, "disabled"), second(g, "second");
    Label after(g, "after");
    disabled.Enabled = false;
    g.ShowModal();
    EXPECT_EQ(g.ActiveControl(), &first);
  }
}

TEST(ScriptedView, SelectingABoxWhoseTextChangesAsItTakesTheFocusSelectsTheNewText) {
  // As in the point style dialog: leaving the size box copies its text into the next box.
  ScriptRun run({"type size .825", "select insert", "key insert Backspace", "type insert 75"});
  Form g("g", "");
  TextBox size(g, "size", ""), insert(g, "insert", "1.0");
  size.LostFocus = [&] { insert.SetText(size.Text()); };
  g.ShowModal();
  EXPECT_EQ(insert.Text(), "75");   // the whole ".825" was selected, not its first three characters
}

TEST(ScriptedView, NestedDialogTakesTheNextActionsAndTheEndOfTheScriptClosesEveryWindow) {
  // While hovDialog's click holds the dialog open, the following lines go to the dialog. type
  // appends 3 to "7", giving "73", and hovOK logs that value and unloads the dialog. The second
  // dialog is still up when the script ends, so it closes before frmTest.
  ScriptRun run({"click hovDialog", "type txtValue 3", "show", "click hovOK", "click hovDialog",
                 "select txtValue", "type txtValue 4"});
  TestForm f;
  f.ShowModal();
  EXPECT_EQ(run.out.str(),
            "[show] Test Form\n"
            "[show] Test Dialog\n"
            "Form dlgTest \"Test Dialog\"\n"
            "  TextBox txtValue text=\"73\" enabled focused\n"
            "  HoverButton hovOK\n"
            "[close] dlgTest\n"   // closed by its own OK button
            "[show] Test Dialog\n"
            "[close] dlgTest\n"
            "[close] frmTest\n");
  // dialog closed follows each return from the dialog's ShowModal, and hovDialog out comes only
  // after its click has returned. The 4 typed into the second dialog is never logged, because no
  // OK closes it.
  EXPECT_EQ(f.log, (Log{"hovDialog over", "hovOK over", "dlg ok 73", "hovOK out", "dialog closed",
                        "hovDialog out", "hovDialog over", "dialog closed", "hovDialog out"}));
  EXPECT_EQ(run.view->Errors(), 0);
}

TEST(ScriptedView, WithoutAScriptAModalFormClosesAtOnce) {
  ScriptRun run({});
  TestForm f;
  f.ShowModal();
  // With no script lines the modal form closes at once, and it can be shown again, to close again
  // at once.
  EXPECT_EQ(run.out.str(), "[show] Test Form\n[close] frmTest\n");
  EXPECT_FALSE(f.IsShown());
  f.ShowModal();   // can be shown again
  EXPECT_FALSE(f.IsShown());
}

TEST(ScriptedView, CloseActionAndShowingAnOpenFormModallyAgain) {
  // close ends the form, so click hovAsk is never read and still counts in Remaining.
  ScriptRun run({"close", "click hovAsk"});
  TestForm f;
  f.ShowModal();
  EXPECT_EQ(run.out.str(), "[show] Test Form\n[close] frmTest\n");
  EXPECT_EQ(run.view->Remaining(), 1u);

  TestForm g;
  g.ShowModeless();
  // A form already shown modeless cannot be shown modally as well, and Unload then closes it.
  EXPECT_THROW(g.ShowModal(), dvp::PlatformError);
  g.Unload();
  EXPECT_FALSE(g.IsShown());
}

TEST(ScriptedView, PopupMenuWithoutAPickIsDismissed) {
  ScriptRun run({"click hovGlobe", "click chkConnect", "menu mnuAll", "click hovGlobe",
                 "menu mnuNo", "click hovGlobe"});
  TestForm f;
  f.ShowModal();
  EXPECT_EQ(run.out.str(),
            "[show] Test Form\n"
            "[menu] menu3DOpt dismissed\n"
            "[script] line 3: no pop-up menu is open\n"
            "[script] line 5: no item mnuNo in the menu menu3DOpt\n"
            "[menu] menu3DOpt dismissed\n"
            "[menu] menu3DOpt dismissed\n"
            "[close] frmTest\n");
  EXPECT_EQ(run.view->Errors(), 2);
  EXPECT_EQ(f.chkConnect.Value(), 1);
}

TEST(ScriptedView, LinesItCannotFollowAreReportedAndCounted) {
  ScriptRun run({
      "click nowhere",           // 1 unknown control
      "dance txtScale",          // 2 unknown action
      "click",                   // 3 no control
      "type chkConnect abc",     // 4 not a text box
      "type txtScale",           // 5 nothing to type
      "key txtScale Escape",     // 6 unknown key
      "select txtScale 1",       // 7 malformed selection
      "select txtScale -1 2",    // 8
      "answer colour 12345G",    // 9 bad colour
      "answer message Maybe",    // 10 bad message answer
      "answer",                  // 11 no kind
      "answer sound beep",       // 12 unknown kind
      "click txtLocked",         // 13 disabled (set below)
      "click Picture1(3)",       // 14 names with indices are ordinary names
      "key Label7 Tab",          // 15 a label takes no keys
      "click mnuAll",            // 16 menu items are picked from their menu
  });
  TestForm f;
  f.txtLocked.Enabled = false;
  int pictureClicks = 0;
  Picture pic(f, "Picture1(3)");
  pic.Click = [&] { ++pictureClicks; };
  f.ShowModal();
  EXPECT_EQ(run.out.str(),
            "[show] Test Form\n"
            "[script] line 1: no control nowhere on frmTest\n"
            "[script] line 2: unknown action dance\n"
            "[script] line 3: click needs a control name\n"
            "[script] line 4: chkConnect is not a text box\n"
            "[script] line 5: type needs the text to type\n"
            "[script] line 6: key takes a control name and Enter, Tab or Backspace\n"
            "[script] line 7: select takes a control name and optionally a start and a length\n"
            "[script] line 8: select takes a start and a length, both whole numbers from 0\n"
            "[script] line 9: a colour is six hex digits RRGGBB or cancel, not 12345G\n"
            "[script] line 10: a message answer is OK, Cancel, Yes, No, Abort, Retry or Ignore, "
            "not Maybe\n"
            "[script] line 11: answer needs a kind (range, file, color, message) and a value\n"
            "[script] line 12: unknown answer kind sound\n"
            "[script] line 13: txtLocked is disabled\n"
            "[script] line 15: Label7 does not take keys\n"
            "[script] line 16: mnuAll cannot be clicked (pick it with menu when its menu is up)\n"
            "[close] frmTest\n");
  EXPECT_EQ(run.view->Errors(), 15);
  // A rejected line has no effect at all: not even the Escape key line focuses txtScale, so
  // nothing is logged and the text stays "1.00".
  EXPECT_TRUE(f.log.empty());
  EXPECT_EQ(pictureClicks, 1);
  EXPECT_EQ(f.txtScale.Text(), "1.00");
}

TEST(ScriptedView, RepaintsOfLabelsAndProgress) {
  ScriptRun run({});
  Form msg("frmMessage", "Dorvane Rori");
  Label label(msg, "Label1");
  ProgressBar bar(msg, "ProgressBar1");
  // Once the form is shown, Refresh and each SetValue print a line headed by the form's name, and
  // the label's \r\n is printed as \n.
  msg.ShowModeless();
  label.Caption = "Setting point style and regenerating ...\r\n(this may take some time)";
  label.Refresh();
  // i steps by 25 up to 250, giving 100 * i / 250 = 0, 10, ..., 100. Each is a new whole
  // percentage, so each is printed.
  for (int i = 0; i <= 250; i += 25) bar.SetValue(100.0 * i / 250);
  bar.SetValue(0);
  msg.Unload();
  EXPECT_EQ(run.out.str(),
            "[show] Dorvane Rori\n"
            "[frmMessage] Label1: Setting point style and regenerating ...\\n(this may take some "
            "time)\n"
            "[frmMessage] ProgressBar1: 0\n"
            "[frmMessage] ProgressBar1: 10\n"
            "[frmMessage] ProgressBar1: 20\n"
            "[frmMessage] ProgressBar1: 30\n"
            "[frmMessage] ProgressBar1: 40\n"
            "[frmMessage] ProgressBar1: 50\n"
            "[frmMessage] ProgressBar1: 60\n"
            "[frmMessage] ProgressBar1: 70\n"
            "[frmMessage] ProgressBar1: 80\n"
            "[frmMessage] ProgressBar1: 90\n"
            "[frmMessage] ProgressBar1: 100\n"
            "[frmMessage] ProgressBar1: 0\n"
            "[close] frmMessage\n");   // closed by the program
  // After Unload the last percentage is forgotten, so 0.5 prints 0 even though 0 was printed last.
  // 0.9, also 0 percent, is not repeated.
  run.out.str("");
  bar.SetValue(0.5);   // same whole percentage as before: not repeated
  bar.SetValue(0.9);
  EXPECT_EQ(run.out.str(), "[frmMessage] ProgressBar1: 0\n") << "a closed form starts afresh";
}

TEST(ScriptedView, PointerIsOverTheClickedControlOnlyDuringTheClick) {
  ScriptRun run({"click hovAsk"});
  TestForm f;
  Point during{}, client{};
  f.hovAsk.Click = [&] {
    GetCursorPos(&during);
    client = during;
    ScreenToClient(f.hovAsk, &client);
  };
  f.ShowModal();
  // During the click the pointer is at hovAsk's centre: 900 / 15 / 2 = 30 across and 450 / 15 / 2
  // = 15 down.
  EXPECT_EQ(client.x, f.hovAsk.Width / 15 / 2);
  EXPECT_EQ(client.y, f.hovAsk.Height / 15 / 2);
  Point after{};
  GetCursorPos(&after);
  EXPECT_FALSE(f.hovAsk.PointerOver());
  EXPECT_FALSE(f.hovAsk.hover) << "the timer tick after the click ended the hover";
  EXPECT_EQ(f.log, (Log{"hovAsk over", "hovAsk out"}));
  // GetCursorPos reports false when given no point to fill.
  EXPECT_FALSE(GetCursorPos(nullptr));
}

TEST(ScriptedView, DoEventsTicksTheTimersOfOpenForms) {
  ScriptRun run({});
  Form f("frmMessage", "Dorvane Rori");
  Timer t(f, "Timer1", 1);
  Timer off(f, "Timer2", 1);
  off.Enabled = false;
  int ticks = 0, offTicks = 0;
  t.Tick = [&] { ++ticks; };
  off.Tick = [&] { ++offTicks; };
  // DoEvents ticks only the enabled timers of shown forms. The calls before ShowModeless and after
  // Unload tick nothing, the two in between tick Timer1 twice, and the disabled Timer2 never
  // ticks.
  DoEvents();
  f.ShowModeless();
  DoEvents();
  DoEvents();
  f.Unload();
  DoEvents();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(offTicks, 0);
}

TEST(ScriptedView, ScriptFromAFile) {
  const std::string path = ::testing::TempDir() + "dvp_ui_script.txt";
  {
    std::ofstream out(path, std::ios::binary);
    // The file has CRLF line ends, a comment and a blank line. Only the two clicks count as
    // remaining lines.
    out << "click chkConnect\r\n# comment\r\n\r\nclick hovCancel\r\n";
  }
  std::ostringstream out;
  auto view = ScriptedView::FromFile(out, path);
  EXPECT_EQ(view->Remaining(), 2u);
  // SetView returns the view it replaces, which is put back once the form has closed.
  auto previous = SetView(view);
  TestForm f;
  f.ShowModal();
  SetView(previous);
  EXPECT_EQ(f.chkConnect.Value(), 1);
  EXPECT_EQ(out.str(), "[show] Test Form\n[close] frmTest\n");
  std::remove(path.c_str());
  // Once the file has been removed, FromFile throws PlatformError.
  EXPECT_THROW(ScriptedView::FromFile(out, path), dvp::PlatformError);
}

TEST(ScriptedView, AnErrorOutOfAHandlerEndsTheWindowAndReachesTheCaller) {
  ScriptRun run({"click hovAsk", "click chkConnect"});
  TestForm f;
  f.hovAsk.Click = [] { throw dvp::PlatformError("Permission denied", 70); };
  // The handler's error closes the form and leaves ShowModal. The line after it stays in the
  // script, and the next ShowModal follows it.
  EXPECT_THROW(f.ShowModal(), dvp::PlatformError);
  EXPECT_FALSE(f.IsShown());
  EXPECT_EQ(run.view->Remaining(), 1u);
  f.ShowModal();   // shows again and follows the rest of the script
  EXPECT_EQ(f.chkConnect.Value(), 1);
}

TEST(ScriptedView, FormDestroyedWhileShownLeavesTheView) {
  ScriptRun run({});
  {
    Form f("frmMessage", "Dorvane Rori");
    f.ShowModeless();
  }
  // The form's destructor takes it off the view's list of open forms, so DoEvents finds nothing of
  // it to tick.
  DoEvents();   // would touch the destroyed form if it were still listed
  SUCCEED();
}

}  // namespace

namespace {

TEST(ScriptedView, AViewReplacedWhileAFormIsOpenForgetsIt) {
  auto form = std::make_unique<dvp::ui::Form>("frmMessage", "Dorvane Rori");
  auto first = std::make_unique<dvtest::ScriptRun>(std::vector<std::string>{});
  form->ShowModeless();
  // first's view shows the form, then second replaces that view. Destroying the form tells only
  // the current view. second's destructor puts first's view back, and first's own destruction must
  // then leave the destroyed form alone.
  auto second = std::make_unique<dvtest::ScriptRun>(std::vector<std::string>{});
  form.reset();    // tells the second view, which never showed it
  second.reset();
  first.reset();   // the first view must not touch the destroyed form
  SUCCEED();
}

// "answer range selection" takes what the spreadsheet has selected when the prompt is answered,
// and the prompt line shows that address; with nothing selected, or no spreadsheet, it is an error.
TEST(ScriptedView, RangeAnswerSelectionTakesTheSpreadsheetsSelection) {
  struct Case {
    const char* name;
    std::function<std::optional<std::string>()> source;
    const char* said;
  } cases[] = {
      {"selected", [] { return std::optional<std::string>("$B:$D"); }, "[prompt] Data area: $B:$D\n"},
      {"nothing selected", [] { return std::optional<std::string>(); },
       "[script] line 1: answer range selection: no cells are selected in the spreadsheet\n"
       "[prompt] Data area: cancel\n"},
      {"no spreadsheet", nullptr,
       "[script] line 1: answer range selection: this run has no spreadsheet to select in\n"
       "[prompt] Data area: cancel\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    // The capitalised Selection is accepted as the selection keyword, and the address it gives
    // comes from the source set on the view.
    ScriptedView view(out, {"answer range Selection"});
    // Without a source the run has no spreadsheet, and a source returning an empty optional means
    // nothing is selected. Either way the line is reported, the prompt is answered cancel, and
    // InputRange returns no value.
    if (c.source) view.SetSelectionSource(c.source);
    auto answer = view.InputRange("Select the columns", "Data area");
    // The prompt line shows the title, Data area, not the prompt text, followed by the address or
    // cancel.
    EXPECT_EQ(out.str(), c.said);
    EXPECT_EQ(answer.has_value(), std::string(c.name) == "selected");
  }
}

}  // namespace
