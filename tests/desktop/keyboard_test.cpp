// SPDX-License-Identifier: GPL-3.0-or-later
// Every dialog of the add-in from the keyboard alone, as desktop dialogs work: Tab through the
// controls (the figure grid is one stop, moved in with the arrow keys), Space and Enter press the
// focused button, Enter presses the default button where the control has no meaning of its own
// for it (the Parts' own Enter in the size boxes stays), Esc cancels, and the focus shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QStyleOptionButton>

#include "dialogs/frmText.h"
#include "qt_run.h"

namespace {

using dvtest::QtRun;

// Tab stops of the main window in creation order: hovSet, hovFile, txtScale, chkConnect,
// chkLayers, hovColor, hovPStyle (7), hovPText (8), hovGlobe, hovExport, hovCancel.
TEST_F(QtRun, PointStyleFromTheKeyboard) {
  RunQt({"press Tab 7", "press Enter",                 // hovPStyle opens the point style dialog
         "press Tab", "probe focus",                   // the size box
         "press Backtab", "press Right 3", "press Down 2", "probe focus",   // figure 13 in the grid
         "press Tab", "press Backspace 3", "keys 2.5",
         "press Enter",                                // the size into the displacement, focus there
         "press Enter", "probe focus",                 // on to OK
         "press Enter",                                // OK
         "press Escape"});                             // Cancel of the main window
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(probes["focus"], "hovOK/hovOK");
  EXPECT_EQ(dvtest::Stored("PDMode"), "3");
  EXPECT_EQ(dvtest::Stored("PDSurround"), "2");
  EXPECT_EQ(dvtest::Stored("PDSize"), "2.5");
  EXPECT_EQ(dvtest::Stored("TxtInsert"), "2.5");
  EXPECT_EQ(dv::MainForm(), nullptr);   // Esc closed the main window as its Cancel does

  Reset();
  // The grid is reached by Tab and shows where the focus is; Esc leaves the dialog unsaved.
  RunQt({"press Tab 7", "press Space", "press Backtab", "press Right", "press Down", "probe focus", "press Escape",
         "probe focus", "press Escape"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(probes["focus"], "hovPStyle/hovPStyle");   // back in the main window
  EXPECT_EQ(dvtest::Stored("PDMode"), "0");   // as the run started
  EXPECT_EQ(dv::MainForm(), nullptr);
}

TEST_F(QtRun, PointTextFromTheKeyboard) {
  // Stops of the point text dialog: txtDecimals (disabled until a coordinate box is ticked),
  // hovOK2, hovCancel2, chkCoords(0) ... chkCoords(3).
  RunQt({"press Tab 8", "press Space",                  // hovPText
         "press Tab 3", "press Space",                  // Point IDs
         "press Tab", "press Space", "probe focus",     // Coordinates
         "press Tab 3",                                 // past Z and Description to the decimals
         "press Backspace", "keys 4", "probe focus",
         "press Enter",                                 // no meaning in the box: OK
         "press Escape"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(dvtest::Stored("TxtOption"), "1100");
  EXPECT_EQ(dvtest::Stored("NumDecimals"), "4");

  Reset();
  RunQt({"press Tab 8", "press Enter", "press Tab 3", "press Space", "press Escape", "press Escape"});
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_EQ(dvtest::Stored("TxtOption"), "0000");   // Esc is Cancel: as the run started
}

TEST_F(QtRun, TheFocusShowsOnACheckBoxReachedByTab) {
  view = std::make_shared<dvq::QtView>();
  dvp::ui::SetView(view);
  dv::frmText form;
  form.ShowModeless();
  QWidget* window = view->WindowOf(form);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* box = qobject_cast<QCheckBox*>(view->WidgetOf(*form.chkCoords[0]));
  ASSERT_NE(box, nullptr);
  const QImage before = box->grab().toImage();
  for (int i = 0; i < 3; ++i) QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
  ASSERT_EQ(form.ActiveControl(), form.chkCoords[0].get());
  ASSERT_TRUE(box->hasFocus());
  QStyleOptionButton option;
  option.initFrom(box);
  EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
  EXPECT_NE(box->grab().toImage(), before);   // a focus frame is drawn
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_EQ(form.chkCoords[0]->Value(), 1);
  form.Unload();
}

}  // namespace
