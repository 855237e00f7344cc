// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet window: addresses of selections made with the mouse in the grid (cells, whole
// columns, another sheet), the range prompt that follows them, sheets added by the add-in, a
// damaged workbook, the question before unsaved changes are closed away, and saves that would go
// over another run's or program's work.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

#include "dvp/document_lock.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "sheet/range_prompt.h"
#include "dvq/selection_address.h"
#include "read_file.h"

namespace {

namespace fs = std::filesystem;

// Each case gives the expected address for a block. A block over every row takes the column form
// ("B:D"), and one over every column takes the row form ("2:5"). Corners may come in either order:
// rows 9 and 2 give "$B$2:$D$9". An empty sheet name adds no prefix. A name with a space, only
// digits or a quote is put in quotes, and an inner quote is doubled. Column 28 is "AB".
TEST(BlockAddress, AsTheSpreadsheetWritesIt) {
  // Rows and columns count from 1; (r1, c1) and (r2, c2) are opposite corners of the block.
  struct Case {
    int r1, c1, r2, c2;
    const char* sheet;
    const char* address;
  } cases[] = {
      {2, 2, 300, 4, "", "$B$2:$D$300"},
      {7, 3, 7, 3, "", "$C$7"},
      {1, 2, dvp::xl::kMaxRows, 4, "", "B:D"},
      {1, 5, dvp::xl::kMaxRows, 5, "", "E:E"},
      {2, 1, 5, dvp::xl::kMaxColumns, "", "2:5"},
      {1, 2, dvp::xl::kMaxRows, 4, "Sheet2", "Sheet2!B:D"},
      {9, 2, 2, 4, "My data", "'My data'!$B$2:$D$9"},
      {1, 28, 1, 28, "2024", "'2024'!$AB$1"},
      {1, 1, 1, 1, "O'Neil", "'O''Neil'!$A$1"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dvq::BlockAddress(c.r1, c.c1, c.r2, c.c2, c.sheet), c.address);
}

// Each test gets a fresh folder and a workbook of two sheets. The first sheet is active and holds
// "ID" in A1 and 1234.5 in B2. A SheetWindow over a QtView is shown over that workbook.
class SheetWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps two runs of the suite from sharing files. TearDown removes
    // the folder.
    folder = fs::temp_directory_path() / ("dv-sheetwin-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    app = std::make_shared<dvp::xl::WorkbookApplication>(folder.string());
    book = app->NewWorkbook();
    auto first = book->ActiveSheet();
    first->SetCellValue(1, 1, "ID");
    first->SetCellValue(2, 2, 1234.5);
    // AddSheetAfter makes the new sheet active, as the later test on added sheets shows, so the
    // first sheet is activated again.
    book->AddSheetAfter(first);
    book->Activate(first);
    view = std::make_unique<dvq::QtView>();
    window = std::make_unique<dvq::SheetWindow>(app, view.get());
    window->show();
    // Clicks need the grid laid out, so the test body runs only once the window is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override {
    // The window was given the view's raw pointer, so it must go first. Flushing DeferredDelete
    // then destroys objects queued with deleteLater before the next test.
    window.reset();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    fs::remove_all(folder);
  }

  // Rows and columns count from 1, but the model counts from 0: Cell(2, 2) is the centre of
  // index(1, 1), in grid viewport coordinates.
  QPoint Cell(int row, int col) {
    return window->Grid()->visualRect(window->Grid()->model()->index(row - 1, col - 1)).center();
  }
  void ClickCell(int row, int col, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(window->Grid()->viewport(), Qt::LeftButton, mods, Cell(row, col));
  }
  void ClickColumn(int col, Qt::KeyboardModifiers mods = {}) {
    QHeaderView* h = window->Grid()->horizontalHeader();
    // sectionViewportPosition is already shifted by any horizontal scroll, so the point is the
    // middle of the column's header section as it is shown now.
    const QPoint at(h->sectionViewportPosition(col - 1) + h->sectionSize(col - 1) / 2, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, mods, at);
  }
  // Tab indexes count from 0, unlike the rows and columns above.
  void ClickTab(int index) {
    QTabBar* tabs = window->Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
  }

  fs::path folder;
  std::shared_ptr<dvp::xl::WorkbookApplication> app;
  std::shared_ptr<dvp::xl::Workbook> book;
  std::unique_ptr<dvq::QtView> view;
  std::unique_ptr<dvq::SheetWindow> window;
};

TEST_F(SheetWindowTest, MouseSelectionsGiveTheirAddresses) {
  EXPECT_EQ(window->Tabs()->count(), 2);
  EXPECT_EQ(window->Grid()->model()->data(window->Grid()->model()->index(1, 1)).toString(), "1234.5");

  ClickCell(2, 2);
  // A shift-click stretches the selection from B2 to D5.
  ClickCell(5, 4, Qt::ShiftModifier);
  EXPECT_EQ(window->SelectionAddress(), "$B$2:$D$5");
  // The workbook's own selection follows the grid.
  EXPECT_EQ(book->ActiveSheet()->Selection()->Address(), "$B$2:$D$5");

  // A click on a header selects whole columns, so the address takes the column form.
  ClickColumn(2);
  ClickColumn(4, Qt::ShiftModifier);
  EXPECT_EQ(window->SelectionAddress(), "B:D");

  // Picking in another sheet names it.
  std::string followed;
  // While a pick runs, each selection is passed to the callback. A selection on a sheet other than
  // the one that was active carries the sheet's name.
  window->BeginPick([&](const std::string& a) { followed = a; });
  ClickTab(1);
  ClickColumn(2);
  ClickColumn(4, Qt::ShiftModifier);
  EXPECT_EQ(followed, "Sheet2!B:D");
  EXPECT_EQ(book->ActiveSheet()->Name(), "Sheet2");
  window->EndPick();
  // After EndPick the picked sheet is the active one, so its address has no sheet prefix.
  EXPECT_EQ(window->SelectionAddress(), "B:D");
}

TEST_F(SheetWindowTest, RangePromptFollowsTheSelectionUntilOk) {
  std::string shownAtStart, shownAfterPick;
  // InputRange blocks in the prompt's own loop, so the prompt is driven from a timer armed
  // beforehand. An ASSERT inside the lambda leaves only the lambda.
  QTimer::singleShot(30, [&] {
    auto* prompt = window->findChild<dvq::RangePrompt*>();
    ASSERT_NE(prompt, nullptr);
    shownAtStart = prompt->AddressBox()->text().toStdString();
    ClickColumn(3);
    ClickColumn(5, Qt::ShiftModifier);
    shownAfterPick = prompt->AddressBox()->text().toStdString();
    prompt->accept();
  });
  auto answer = view->InputRange("Select the columns", "Data area");
  // The prompt opens showing the current selection, A1.
  EXPECT_EQ(shownAtStart, "$A$1");
  EXPECT_EQ(shownAfterPick, "C:E");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, "C:E");

  // A typed address that names no cells is refused; Cancel gives nothing.
  std::string refusal;
  // Accepting bad text opens a modal refusal box and leaves the prompt open. So the inner timer is
  // armed before accept() to read and close the box, and a third timer then cancels the prompt.
  QTimer::singleShot(30, [&] {
    auto* prompt = window->findChild<dvq::RangePrompt*>();
    prompt->AddressBox()->setText("no such place");
    QTimer::singleShot(30, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        refusal = box->text().toStdString();
        box->accept();
      }
      QTimer::singleShot(30, [&] { window->findChild<dvq::RangePrompt*>()->reject(); });
    });
    prompt->accept();
  });
  EXPECT_FALSE(view->InputRange("Select the columns", "Data area").has_value());
  EXPECT_NE(refusal.find("not valid"), std::string::npos) << refusal;
}

TEST_F(SheetWindowTest, SheetsTheAddInAddsShowAtOnce) {
  book->AddSheetAfter(book->SheetAt(2));
  book->ActiveSheet()->SetCellValue(3, 1, "imported");
  // New sheets and values reach the window only when events are processed.
  view->DoEvents();   // the add-in processes pending messages while it works
  ASSERT_EQ(window->Tabs()->count(), 3);
  EXPECT_EQ(window->Tabs()->currentIndex(), 2);
  EXPECT_EQ(window->Grid()->model()->data(window->Grid()->model()->index(2, 0)).toString(), "imported");
}

TEST_F(SheetWindowTest, DamagedWorkbookIsRefusedWithTheReadersReason) {
  const fs::path bad = folder / "damaged.xlsx";
  // The temporary stream writes plain text, which the reader cannot open as a zip archive.
  std::ofstream(bad) << "this is no zip archive";
  std::string message;
  QTimer::singleShot(30, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      message = box->text().toStdString();
      box->accept();
    }
  });
  // The refusal box is modal, so the timer armed above reads and closes it while OpenWorkbook
  // waits.
  EXPECT_FALSE(window->OpenWorkbook(QString::fromStdString(bad.string())));
  EXPECT_NE(message.find("damaged.xlsx"), std::string::npos) << message;
  // The window keeps the workbook it showed, and stays usable.
  EXPECT_EQ(window->Workbook(), book);
  ClickCell(3, 3);
  EXPECT_EQ(window->SelectionAddress(), "$C$3");
}

TEST_F(SheetWindowTest, ClosingWithUnsavedChangesAsksFirst) {
  // Saving under a file name gives the closing question a name to show and starts the test from a
  // saved state.
  book->SaveAs((folder / "book.xlsx").string());
  ASSERT_TRUE(book->Saved());
  // A value typed into a cell is a change.
  ClickCell(4, 2);
  window->activateWindow();
  // The key that opens the editor becomes its first character, so "1" and then "2.5" make 12.5.
  QTest::keyClicks(window->Grid(), "1");   // a typed key opens the cell's editor
  QWidget* editor = QApplication::focusWidget();
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, "2.5");
  QTest::keyClick(editor, Qt::Key_Return);
  QCoreApplication::processEvents();   // the editor hands its value over from the event loop
  EXPECT_EQ(book->ActiveSheet()->CellValue(4, 2), dvp::Value(12.5));
  EXPECT_FALSE(book->Saved());

  // Cancel comes first because it must leave the window open; only then can "No" be tried on the
  // same window, and it closes the window without saving.
  for (const char* press : {"Cancel", "No"}) {
    std::string question;
    QTimer::singleShot(30, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        question = box->text().toStdString();
        // The '&' mnemonic markers are removed before button texts are compared.
        for (QAbstractButton* b : box->buttons())
          if (b->text().remove('&') == QLatin1String(press)) b->click();
      }
    });
    window->close();
    EXPECT_NE(question.find("Do you want to save the changes you made to 'book.xlsx'?"), std::string::npos) << question;
    EXPECT_EQ(window->isVisible(), std::string(press) == "Cancel") << press;
  }
}

// Save (Ctrl+S) in place is refused, with the file left as the other wrote it, when another
// program wrote the workbook after the window read it, or another run of the product has it open.
TEST_F(SheetWindowTest, SaveNeverGoesOverAnotherRunsWork) {
  // The file is written by a separate application inside a block, and both objects go out of scope
  // at its end, before the window opens the file.
  const fs::path file = folder / "shared.xlsx";
  {
    auto other = std::make_shared<dvp::xl::WorkbookApplication>(folder.string());
    auto made = other->NewWorkbook();
    made->ActiveSheet()->SetCellValue(1, 1, "first");
    made->SaveAs(file.string());
  }
  // The message box is modal, so the timer is armed before the Save action is triggered.
  auto save = [&] {
    std::string message;
    QTimer::singleShot(30, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        message = box->text().toStdString();
        box->accept();
      }
    });
    for (QAction* a : window->findChildren<QAction*>())
      if (a->text() == QStringLiteral("&Save")) a->trigger();
    return message;
  };

  // Each case names the situation, how the file is taken from the window, and a phrase the refusal
  // must contain.
  struct Case {
    const char* what;
    bool otherWrites;   // else another run holds the workbook
    const char* says;
  } cases[] = {
      {"written meanwhile", true, "changed by another program or run after it was opened here"},
      {"open in another run", false, "it is open in another run of Dorvane Rori"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(window->OpenWorkbook(QString::fromStdString(file.string()))) << c.what;
    // A change gives the save something to write, and the workbook stays unsaved when the save is
    // refused.
    window->Workbook()->ActiveSheet()->SetCellValue(2, 1, "ours");
    pid_t holder = -1;
    if (c.otherWrites) {
      auto other = std::make_shared<dvp::xl::WorkbookApplication>(folder.string());
      auto theirs = other->NewWorkbook();
      theirs->ActiveSheet()->SetCellValue(1, 1, "theirs");
      theirs->SaveAs((folder / "theirs.xlsx").string());
      // The rename replaces the file the window read with one written by another application.
      fs::rename(folder / "theirs.xlsx", file);
    } else {
      // The child takes the lock and then writes one byte. The parent's read waits for that byte,
      // so the save runs only while the lock is held. The child then waits in pause() until
      // SIGTERM, and _exit ends it without running the parent's exit handlers.
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      holder = ::fork();
      if (holder == 0) {   // another run: holds the workbook until it is stopped
        auto lock = dvp::fs::DocumentLock::Take(file, "the workbook");
        (void)!::write(ready[1], "x", 1);
        ::pause();
        ::_exit(0);
      }
      char x;
      ASSERT_EQ(::read(ready[0], &x, 1), 1);
      ::close(ready[0]);
      ::close(ready[1]);
    }
    // The file's bytes are kept so the test can check that the refused save wrote nothing.
    const std::string before = dvtest::ReadFile(file);
    const std::string message = save();
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": " << message;
    EXPECT_EQ(dvtest::ReadFile(file), before) << c.what;
    EXPECT_FALSE(window->Workbook()->Saved()) << c.what;
    // Only the lock case starts a child. Killing and reaping it releases the lock before the next
    // case.
    if (holder > 0) {
      ::kill(holder, SIGTERM);
      ::waitpid(holder, nullptr, 0);
    }
    // The workbook is closed and the window refreshed so the next case opens the file afresh.
    app->CloseWorkbook(window->Workbook());
    window->Refresh();
  }
}

}  // namespace
