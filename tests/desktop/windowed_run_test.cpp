// SPDX-License-Identifier: GPL-3.0-or-later
// A day's work in the windowed run, driven with real mouse and key events on the offscreen
// platform: the spreadsheet window, the add-in's windows and the drawing window as the host wires
// them. Two exports without a drawing of the user's end in one saved file; a drawing left unsaved
// is refused by the next export with a message that names the drawing window, which comes forward
// with its Save; and no way of closing loses a workbook or a drawing without a question.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>
#include <sstream>

#include "data/PointTable.h"
#include "drawing/drawing_window.h"
#include "import_notes.h"
#include "qt_run.h"
#include "windowed_drawing.h"
#include "read_file.h"

namespace dv {
std::string TakeImportReport();
}

namespace {

namespace fs = std::filesystem;

// How many entities of a type a DXF text holds (lines end in CR LF or LF).
int Count(const std::string& dxf, const std::string& type) {
  int n = 0;
  const std::string key = "\n" + type;
  for (std::size_t at = dxf.find(key); at != std::string::npos; at = dxf.find(key, at + 1)) {
    const std::size_t end = at + key.size();
    if (end < dxf.size() && (dxf[end] == '\r' || dxf[end] == '\n')) ++n;
  }
  return n;
}

// Answers the next message boxes with `presses`, one each, and notes their texts; the answers wait
// at most until `context` goes.
void AnswerMessages(QObject* context, std::vector<std::string> presses, std::vector<std::string>* texts) {
  auto* timer = new QTimer(context);
  auto left = std::make_shared<std::vector<std::string>>(std::move(presses));
  QObject::connect(timer, &QTimer::timeout, context, [timer, left, texts] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || left->empty()) return;
    const QString press = QString::fromStdString(left->front());
    left->erase(left->begin());
    if (texts) texts->push_back(box->text().toStdString());
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == press) QTimer::singleShot(0, b, [b] { b->click(); });
    if (left->empty()) timer->stop();
  });
  timer->start(10);
}

class WindowedRun : public dvtest::QtRun {
 protected:
  void SetUp() override {
    QtRun::SetUp();
    Survey(20);
    view = std::make_shared<dvq::QtView>();
    window = std::make_unique<dvq::SheetWindow>(excel, view.get());
    drawing = std::make_unique<host::WindowedDrawing>(
        [this] { return QString::fromStdString(window->WorkbookFolder()); }, [] { return QString("survey"); },
        [this](const QString& text) {
          status = text.toStdString();
          window->ShowStatus(text);
        },
        false);
    window->SetCloseGuard([this] { return drawing->ConfirmClose(); });
    notes = std::make_unique<host::ImportNotes>(*view, [this](const QString& text) {
      window->ShowStatus(text);
      view->ShowNote(text);
    });
    notes->SetReport([] { return dv::TakeImportReport(); });
    dvp::ui::SetView(std::make_shared<host::RunView>(view, *drawing));
    drawing->Register("");
    window->show();
  }
  void TearDown() override {
    notes.reset();
    dvp::ui::SetView(nullptr);
    drawing.reset();
    window.reset();
    view.reset();
    QtRun::TearDown();
  }

  // One pick of the menu: the add-in's main window with the user's lines, then what the windowed
  // run does with the drawing.
  std::unique_ptr<dvtest::UiDriver> Pick(const std::vector<std::string>& lines,
                                         std::map<std::string, std::function<void()>> actions = {},
                                         dvtest::UiDriver::RangePick pick = {}) {
    auto driver = std::make_unique<dvtest::UiDriver>(*view, lines, window.get());
    for (auto& [name, action] : actions) driver->SetAction(name, action);
    if (pick) driver->SetRangePick(std::move(pick));
    driver->Start();
    view->SetBusy(true);
    dv::Process();
    view->SetBusy(false);
    drawing->AfterRun();
    (void)QTest::qWaitFor([&] { return driver->Done(); }, 10000);
    EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
    return driver;
  }

  dvq::drawing::DrawingWindow* Shown() const { return drawing->Window(); }

  std::unique_ptr<host::WindowedDrawing> drawing;
  std::unique_ptr<host::ImportNotes> notes;
  QObject answers;   // message boxes the test answers, within the test
  std::string status;
};

TEST_F(WindowedRun, TwoExportsEndInTheOneFileTheUserChose) {
  book->SaveAs((root / "survey.xlsx").string());
  const fs::path file = root / "site.dxf";
  auto first = Pick({"answer file " + file.string(), "answer range B:D", "click hovSet", "click hovExport"});
  // The save dialog asked where, starting beside the workbook.
  ASSERT_EQ(first->DialogFolders().size(), 1u);
  EXPECT_EQ(first->DialogFolders()[0], root.string());
  ASSERT_NE(Shown(), nullptr);
  EXPECT_EQ(Shown()->windowTitle().toStdString(), "site.dxf[*] - Dorvane Rori");
  EXPECT_FALSE(Shown()->isWindowModified());
  EXPECT_EQ(status, "Saved the drawing " + file.string());
  EXPECT_EQ(Count(dvtest::ReadFile(file), "POINT"), 20);

  // The second export adds to the same drawing and is written to the same file at once.
  auto second = Pick({"click hovExport"});
  EXPECT_TRUE(second->DialogFolders().empty());
  const std::string dxf = dvtest::ReadFile(file);
  EXPECT_EQ(Count(dxf, "POINT"), 40);
  EXPECT_NE(dxf.find("Dorvane1"), std::string::npos);
  EXPECT_NE(dxf.find("Dorvane2"), std::string::npos);
  EXPECT_FALSE(Shown()->Unsaved());
  EXPECT_EQ(Shown()->fileStatus().toStdString(), "Saved the drawing " + file.string());
  // Nothing was written anywhere else.
  EXPECT_FALSE(fs::exists(root / "survey.dxf"));
}

TEST_F(WindowedRun, AnUnsavedDrawingIsRefusedAndTheDrawingWindowOffersSave) {
  const fs::path file = root / "later.dxf";
  Pick({"answer file cancel", "answer range B:D", "click hovSet", "click hovExport"});
  ASSERT_NE(Shown(), nullptr);
  EXPECT_TRUE(Shown()->Unsaved());
  EXPECT_TRUE(Shown()->isWindowModified());
  EXPECT_EQ(Shown()->windowTitle().toStdString(), "New drawing[*] - Dorvane Rori");
  EXPECT_TRUE(Shown()->findChild<QWidget*>("unsavedBar")->isVisible());

  bool offered = false;
  auto run = Pick({"answer file " + file.string(), "click hovExport", "do save", "click hovExport"},
                  {{"save", [&] {
                      // After the refusal the drawing window is in front, its Save focused.
                      auto* save = Shown()->findChild<QPushButton*>("unsavedSave");
                      offered = QApplication::activeWindow() == Shown() && save->hasFocus();
                      QTest::keyClick(save, Qt::Key_Space);
                    }}});
  ASSERT_FALSE(run->Messages().empty());
  EXPECT_EQ(run->Messages()[0], "Please save your work in the drawing window\n(you do not need to exit Dorvane Rori form)");
  EXPECT_TRUE(offered);
  // Saved from the drawing window, the export then went through into the same file.
  EXPECT_EQ(Count(dvtest::ReadFile(file), "POINT"), 40);
  EXPECT_FALSE(Shown()->Unsaved());
}

TEST_F(WindowedRun, ClosingTheDrawingWindowAsksAboutUnsavedChanges) {
  Pick({"answer file cancel", "answer range B:D", "click hovSet", "click hovExport"});
  ASSERT_NE(Shown(), nullptr);
  QPointer<dvq::drawing::DrawingWindow> shown = Shown();
  std::vector<std::string> question;
  AnswerMessages(&answers, {"Cancel"}, &question);
  shown->close();
  EXPECT_EQ(question, std::vector<std::string>{"Do you want to save the changes you made to 'New drawing'?"});
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->isVisible());

  // No: the changes go; the next export starts from an empty drawing again.
  AnswerMessages(&answers, {"No"}, nullptr);
  shown->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shown);
  ASSERT_TRUE(drawing->Drawing());
  EXPECT_TRUE(drawing->Drawing()->Saved());
  const fs::path file = root / "again.dxf";
  Pick({"answer file " + file.string(), "click hovExport"});
  EXPECT_EQ(Count(dvtest::ReadFile(file), "POINT"), 20);
}

TEST_F(WindowedRun, QuittingAsksAboutTheWorkbookAndTheDrawing) {
  Pick({"answer file cancel", "answer range B:D", "click hovSet", "click hovExport"});
  // Each way of quitting the spreadsheet window: its close box, and File > Quit (Ctrl+Q).
  const std::vector<std::function<void()>> quits = {
      [this] { window->close(); },
      [this] {
        auto* quit = window->findChild<QAction*>("quit");
        EXPECT_EQ(quit->shortcut(), QKeySequence("Ctrl+Q"));
        quit->trigger();
      }};
  for (const auto& quit : quits) {
    std::vector<std::string> questions;
    AnswerMessages(&answers, {"No", "Cancel"}, &questions);
    quit();
    EXPECT_EQ(questions, (std::vector<std::string>{"Do you want to save the changes you made to 'Book1'?",
                                                   "Do you want to save the changes you made to 'New drawing'?"}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(Shown()->Unsaved());
  }
}

TEST_F(WindowedRun, TheSpreadsheetWindowStaysWhileTheAddinsWindowsAreOpen) {
  book->SaveAs((root / "survey.xlsx").string());
  std::ofstream(root / "pts.txt") << "ID X Y Z\nP1 10 20 3 kerb\nP2 11 21 4\n";
  bool sheetStayed = false;
  std::string note;
  auto run = Pick({"answer file " + (root / "pts.txt").string(), "click hovFile", "do closeSheet", "do note",
                   "click hovCancel"},
                  {{"closeSheet",
                    [&] {
                      window->close();   // the import left the workbook unsaved
                      sheetStayed = window->isVisible();
                    }},
                   {"note", [&] {
                      auto* shown = view->WindowOf(*view->ActiveForm())->findChild<QLabel*>("note");
                      note = shown && shown->isVisible() ? shown->text().toStdString() : "";
                    }}});
  // The import's dialog started in the workbook's folder.
  ASSERT_EQ(run->DialogFolders().size(), 1u);
  EXPECT_EQ(run->DialogFolders()[0], root.string());
  EXPECT_TRUE(sheetStayed);
  EXPECT_EQ(note, "pts.txt: skipped 1 of 3 lines (not ID X Y Z description separated by blanks): line 1");
  EXPECT_FALSE(book->Saved());

  // With the add-in's window closed, quitting asks about the imported sheet.
  std::vector<std::string> question;
  AnswerMessages(&answers, {"Cancel"}, &question);
  window->close();
  EXPECT_EQ(question, std::vector<std::string>{"Do you want to save the changes you made to 'survey.xlsx'?"});
  EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowedRun, TheMainWindowStaysWhileTheRangePromptIsUp) {
  bool formStayed = false, promptStayed = false, sheetStayed = false;
  Pick({"answer range B:D", "click hovSet", "click hovCancel"}, {}, [&](QWidget* prompt, const std::string&) {
    QWidget* form = view->WindowOf(*view->ActiveForm());
    form->close();
    window->close();
    formStayed = form->isVisible() && view->ActiveForm() == dv::MainForm();
    promptStayed = prompt->isVisible();
    sheetStayed = window->isVisible();
    return false;   // then the columns are picked and OK is pressed
  });
  EXPECT_TRUE(formStayed);
  EXPECT_TRUE(promptStayed);
  EXPECT_TRUE(sheetStayed);
  EXPECT_EQ(dv::PointCount, 0);   // Cancel of the main window forgot the points picked
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
