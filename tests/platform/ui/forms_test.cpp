// SPDX-License-Identifier: GPL-3.0-or-later
// Forms and controls without a user: text editing, check boxes, focus, listings, lifetimes.
#include <gtest/gtest.h>

#include <sstream>

#include "test_form.h"

namespace {

using namespace dvp::ui;
using dvtest::ScriptRun;
using dvtest::TestForm;

// Gathers what Form::Describe writes into one string, so a test can compare the whole listing or
// search it for single lines with find.
std::string Listing(const Form& f) {
  std::ostringstream out;
  f.Describe(out);
  return out.str();
}

// A fresh TestForm lists one line per control in the order its members are declared: type, name,
// then caption, text, tip and state. The \r\n in Label7's caption shows as the two characters \n.
TEST(Forms, ListingShowsWhatAUserSees) {
  TestForm f;
  EXPECT_EQ(Listing(f),
            "Form frmTest \"Test Form\"\n"
            "  Label Label7 \"250 data points\\nIDs in column A\"\n"
            "  TextBox txtScale text=\"1.00\" tip=\"Scale up or down all coordinates\" enabled\n"
            "  CheckBox chkConnect \"Connect points\" value=0\n"
            "  TextBox txtLocked text=\"\" enabled\n"
            "  PopupMenu menu3DOpt\n"
            "  MenuItem mnuAll \"all faces\" checked\n"
            "  MenuItem mnuBound \"boundary faces\"\n"
            "  HoverButton hovGlobe\n"
            "  HoverButton hovAsk\n"
            "  HoverButton hovDialog\n"
            "  HoverButton hovCancel\n");

  // Each change below alters one line of the listing: an empty caption, disabled, value=1 with
  // focused, the checked flag dropped, and hidden.
  f.Label7.Caption = "";
  f.txtScale.Enabled = false;
  f.chkConnect.SetValue(1);
  f.chkConnect.SetFocus();
  f.mnuAll.Checked = false;
  f.hovAsk.Visible = false;
  // A control added after construction describes itself the same way, and a name with an index
  // such as Picture1(3) is kept as it stands.
  ProgressBar bar(f, "ProgressBar1");
  Picture pic(f, "Picture1(3)", "figure3");
  std::ostringstream one;
  bar.Describe(one);
  pic.Describe(one);
  EXPECT_EQ(one.str(), "  ProgressBar ProgressBar1 value=0\n  Picture Picture1(3) picture=\"figure3\"\n");
  const std::string l = Listing(f);
  EXPECT_NE(l.find("  Label Label7 \"\"\n"), std::string::npos);
  EXPECT_NE(l.find("  TextBox txtScale text=\"1.00\" tip=\"Scale up or down all coordinates\" disabled\n"),
            std::string::npos);
  EXPECT_NE(l.find("  CheckBox chkConnect \"Connect points\" value=1 focused\n"), std::string::npos);
  EXPECT_NE(l.find("  MenuItem mnuAll \"all faces\"\n"), std::string::npos);
  EXPECT_NE(l.find("  HoverButton hovAsk hidden\n"), std::string::npos);
  // Each HoverButton owns a Timer on the form named Name() + ".Timer1", yet no timer line may
  // appear.
  EXPECT_EQ(l.find("Timer"), std::string::npos) << "timers are no part of what a user sees";
}

TEST(Forms, TypeKeyEditsAtTheCaretAndRaisesChangeOnlyForChanges) {
  struct Case {
    const char* text;
    int selStart, selLength, key;
    const char* expected;
    int caret;
    bool changed;
  };
  // Worked case: "1.00" with SelStart 1 and SelLength 2 selects ".0", so typing '5' gives "1" +
  // "5" + "0" = "150" with the caret at 2. A selection past the text, such as 9 and 9 on "ab", is
  // clamped to its end.
  const Case cases[] = {
      {"125", 3, 0, '4', "1254", 4, true},          // append at the end
      {"125", 1, 0, '.', "1.25", 2, true},          // insert inside
      {"1.00", 0, 4, '7', "7", 1, true},            // replace the selection
      {"1.00", 1, 2, '5', "150", 2, true},          // replace part of it
      {"125", 2, 0, kKeyBackspace, "15", 1, true},  // delete the character before the caret
      {"125", 0, 2, kKeyBackspace, "5", 0, true},   // delete the selection
      {"125", 0, 0, kKeyBackspace, "125", 0, false},  // nothing before the caret
      {"125", 1, 0, kKeyEnter, "125", 1, false},    // Enter and Tab insert nothing
      {"125", 3, 0, kKeyTab, "125", 3, false},
      {"ab", 9, 9, 'c', "abc", 3, true},             // a caret beyond the text is at its end
  };
  for (const Case& c : cases) {
    Form f("f", "");
    TextBox box(f, "t", c.text);
    int changes = 0;
    box.Change = [&] { ++changes; };
    box.SelStart = c.selStart;
    box.SelLength = c.selLength;
    // TypeKey returns true here even when the key changes nothing; it gives false only once a
    // KeyPress filter has zeroed the key.
    EXPECT_TRUE(box.TypeKey(c.key));
    EXPECT_EQ(box.Text(), c.expected) << c.text << " key " << c.key;
    EXPECT_EQ(box.SelStart, c.caret) << c.text << " key " << c.key;
    EXPECT_EQ(box.SelLength, 0);
    EXPECT_EQ(changes, c.changed ? 1 : 0) << c.text << " key " << c.key;
  }
}

// Trace: '1' replaces the selected "1.00", 'a' and '-' are zeroed, the first '.' passes and the
// second is zeroed because the text already holds a dot. So "1a.2-.5" leaves "1.25", and only the
// four kept keys log a change.
TEST(Forms, KeyFilterDiscardsOrReplacesKeys) {
  TestForm f;
  f.txtScale.SelectAll();
  std::string typed = "1a.2-.5";
  for (char ch : typed) f.txtScale.TypeKey(ch);
  EXPECT_EQ(f.txtScale.Text(), "1.25");
  EXPECT_EQ(f.log, (std::vector<std::string>{"change 1", "change 1.", "change 1.2", "change 1.25"}));
  // txtLocked's filter zeroes every key, Tab included, so TypeKey returns false.
  EXPECT_FALSE(f.txtLocked.TypeKey('5'));
  EXPECT_FALSE(f.txtLocked.TypeKey(kKeyTab));

  // A filter may replace the key.
  Form g("g", "");
  TextBox upper(g, "t");
  // The filter takes the key by reference, and 32 less than an ASCII lower-case letter is its
  // capital.
  upper.KeyPress = [](int& k) { if (k >= 'a' && k <= 'z') k -= 32; };
  for (char ch : std::string("ab1")) upper.TypeKey(ch);
  EXPECT_EQ(upper.Text(), "AB1");
}

TEST(Forms, SetTextAndCheckBoxRaiseEventsOnlyOnChange) {
  TestForm f;
  // "1.00" equals the current text, so it raises no Change; "2" does, and puts the caret after it,
  // at 1.
  f.txtScale.SetText("1.00");
  f.txtScale.SetText("2");
  EXPECT_EQ(f.txtScale.SelStart, 1);
  // SetValue(0) matches the value already there and stays silent, SetValue(1) runs Click, the user
  // click toggles back to 0, and a click on the disabled box is ignored.
  f.chkConnect.SetValue(0);
  f.chkConnect.SetValue(1);
  f.chkConnect.UserClick();
  f.chkConnect.Enabled = false;
  f.chkConnect.UserClick();
  EXPECT_EQ(f.chkConnect.Value(), 0);
  EXPECT_EQ(f.log, (std::vector<std::string>{"change 2", "chk 1", "chk 0"}));

  int clicks = 0;
  f.Label7.Click = [&] { ++clicks; };
  // A label's click reaches its handler only while the label is visible.
  f.Label7.UserClick();
  f.Label7.Visible = false;
  f.Label7.UserClick();
  EXPECT_EQ(clicks, 1);
  f.mnuBound.UserClick();   // no handler set: nothing happens
}

TEST(Forms, FocusMovesWithLostFocusBeforeGotFocus) {
  TestForm f;
  f.txtScale.SetFocus();
  f.txtScale.SetFocus();   // already there: no events
  f.chkConnect.SetFocus();
  EXPECT_EQ(f.ActiveControl(), &f.chkConnect);
  EXPECT_EQ(f.log, (std::vector<std::string>{"got txtScale", "lost txtScale", "got chkConnect"}));

  // A LostFocus handler that moves the focus itself wins.
  f.log.clear();
  f.txtScale.SetFocus();
  f.txtScale.LostFocus = [&] { f.txtLocked.SetFocus(); };
  // The LostFocus handler moves the focus to txtLocked in the middle of the move to chkConnect,
  // and that move is dropped. chkConnect raises no GotFocus, and txtLocked has no handlers to log
  // anything.
  f.chkConnect.SetFocus();
  EXPECT_EQ(f.ActiveControl(), &f.txtLocked);
  EXPECT_EQ(f.log, (std::vector<std::string>{"got txtScale"}));
}

// A destroyed control leaves its form: Find misses it, the active control is cleared, and the
// control list empties.
TEST(Forms, ControlsLeaveTheirFormWhenDestroyed) {
  Form f("f", "");
  {
    TextBox t(f, "txtTemp");
    t.SetFocus();
    EXPECT_EQ(f.Find("txtTemp"), &t);
  }
  EXPECT_EQ(f.Find("txtTemp"), nullptr);
  EXPECT_EQ(f.ActiveControl(), nullptr);
  EXPECT_TRUE(f.Controls().empty());
}

TEST(Forms, ProgressPercentOfTheRange) {
  Form f("f", "");
  ProgressBar bar(f, "bar");
  ScriptRun run({});
  // Percent is the value's share of Min..Max, truncated and clamped, so 33.9 gives 33, 150 gives
  // 100 and -5 gives 0.
  for (auto [v, pct] : std::vector<std::pair<double, int>>{{0, 0}, {33.9, 33}, {100, 100},
                                                          {150, 100}, {-5, 0}}) {
    bar.SetValue(v);
    EXPECT_EQ(bar.Percent(), pct) << v;
  }
  // With Min equal to Max the range is empty, and Percent gives 0.
  bar.Min = 50;
  bar.Max = 50;
  EXPECT_EQ(bar.Percent(), 0);
}

}  // namespace
