// SPDX-License-Identifier: GPL-3.0-or-later
// The add-in's windows over a live headless Calc, as "run --calc" shows them (Qt's offscreen
// platform): the range prompt shows the selection in Calc when it opens and follows the user's
// new selections there while it is up, an address typed into it stays until the user selects
// again, the run keeps to the document it started on, and a Calc that goes away while the prompt
// is up ends in the add-in's own message.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QtTest/QTest>

#include <memory>
#include <string>
#include <vector>

#include "addin_over_calc.h"
#include "core/Process.h"
#include "dvp/ui.h"
#include "dvq/app_range_source.h"
#include "dvq/qt_view.h"
#include "ui_driver.h"

namespace {

class CalcWindows : public dvtest::AddinOverCalc {
 protected:
  void TearDown() override {
    if (book && app && app->Connected()) app->CloseDocument(book);
    book.reset();
    AddinOverCalc::TearDown();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The survey of 250 points, kept to be closed when the test ends.
  std::shared_ptr<dvp::xl::Worksheet> LoadSurvey() {
    book = AddinOverCalc::LoadSurvey(250);
    return book->ActiveSheet();
  }

  // The add-in's main window in the windowed view with the range prompt over Calc's selection;
  // the user follows `lines` and picks in Calc with `pick` while the prompt is up.
  std::unique_ptr<dvtest::UiDriver> Run(const std::vector<std::string>& lines, dvtest::UiDriver::RangePick pick) {
    auto view = std::make_shared<dvq::QtView>();
    dvq::AppRangeSource source(app);
    view->SetRangeSource(&source);
    auto driver = std::make_unique<dvtest::UiDriver>(*view, lines);
    driver->SetRangePick(std::move(pick));
    auto previous = dvp::ui::SetView(view);
    driver->Start();
    dv::Process();
    dvp::ui::SetView(previous);
    view->SetRangeSource(nullptr);
    return driver;
  }

  std::shared_ptr<dvp::xl::Workbook> book;
};

// What the prompt shows once `want` is there, or after a few polls when it never comes.
std::string Shown(QLineEdit* box, const std::string& want) {
  (void)QTest::qWaitFor([&] { return box->text().toStdString() == want; }, 5000);
  return box->text().toStdString();
}

TEST_F(CalcWindows, TheRangePromptFollowsTheSelectionInCalcWhileItIsUp) {
  auto sheet = LoadSurvey();
  std::vector<std::string> shown;
  const std::vector<std::string> lines = {"answer range $B:$D", "click hovSet", "probe Label7", "close"};
  auto driver = Run(lines, [&](QWidget* prompt, const std::string& answer) {
    auto* box = prompt->findChild<QLineEdit*>(QStringLiteral("address"));
    shown.push_back(box->text().toStdString());            // the add-in starts the prompt at A1
    box->setText(QStringLiteral("A1:A3"));                 // typed: polls leave it alone
    QTest::qWait(800);
    shown.push_back(box->text().toStdString());
    for (const std::string& picked : {std::string("$B$1:$D$400"), answer}) {
      sheet->ParseAddress(picked)->Activate();             // as the user selects in Calc
      shown.push_back(Shown(box, picked == answer ? "B:D" : picked));
    }
    return true;
  });
  EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
  EXPECT_EQ(shown, (std::vector<std::string>{"$A$1", "A1:A3", "$B$1:$D$400", "B:D"}));
  EXPECT_EQ(driver->Probes().at("Label7"),
            "250 data points\nPoint IDs/descriptions at columns: A/E\nnon-numeric data at address: B252");
  EXPECT_EQ(dv::PointCount, 250);
  ASSERT_TRUE(dv::DataArea);
  EXPECT_EQ(dv::DataArea->Address(), "$A$2:$E$251");
  EXPECT_EQ(app->SelectionAddress(), "$A$2:$E$251");   // the add-in selected the data area in Calc
}

TEST_F(CalcWindows, ThePromptFollowsOnlyTheDocumentTheRunStartedOn) {
  auto sheet = LoadSurvey();
  app->KeepTo(book);   // as the windowed run does when it attaches
  const std::filesystem::path file = dir / "other.xlsx";
  dvtest::WriteWorkbook(file, 1, [](int, const auto& set) { dvtest::SurveyRows(40, set); });
  auto other = app->LoadDocument(file.string());   // another document, the latest in Calc
  std::vector<std::string> shown;
  auto driver = Run({"answer range B:D", "click hovSet", "close"}, [&](QWidget* prompt, const std::string&) {
    auto* box = prompt->findChild<QLineEdit*>(QStringLiteral("address"));
    dvp::xl::Range(other->ActiveSheet(), 3, 2, 9, 4).Activate();   // picked in the other document
    QTest::qWait(800);
    shown.push_back(box->text().toStdString());
    sheet->ParseAddress("B:D")->Activate();                        // picked in the run's own
    shown.push_back(Shown(box, "B:D"));
    return true;
  });
  app->CloseDocument(other);
  EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
  EXPECT_EQ(shown, (std::vector<std::string>{"$A$1", "B:D"}));
  ASSERT_TRUE(dv::DataArea);
  EXPECT_EQ(dv::DataArea->Sheet()->Parent(), book);
}

// Last in this file: it stops the shared Calc and starts another.
TEST_F(CalcWindows, CalcClosedWhileThePromptIsUpEndsInTheAddinsMessage) {
  auto sheet = LoadSurvey();
  auto& calc = dvtest::LiveCalc::Get();
  std::string left;
  const std::vector<std::string> lines = {"answer range B:D", "click hovSet", "click hovSet", "close"};
  auto driver = Run(lines, [&](QWidget* prompt, const std::string&) {
    auto* box = prompt->findChild<QLineEdit*>(QStringLiteral("address"));
    dvcalc::StopCalc(calc.Pid());
    QTest::qWait(800);   // the prompt keeps polling a Calc that is gone, and stays usable
    left = box->text().toStdString();
    return true;   // OK is let through; the add-in passes over the failed prompt as it always did
  });
  EXPECT_EQ(left, "$A$1");
  EXPECT_TRUE(driver->Problems().empty()) << driver->Problems().front();
  // The next click asks Calc for the workbook and gets the reason.
  ASSERT_FALSE(driver->Messages().empty());
  EXPECT_EQ(driver->Messages().front().rfind("Error in hovSet_Click: Calc is no longer reachable on pipe '" +
                                             calc.Pipe() + "'", 0),
            0u)
      << driver->Messages().front();
  EXPECT_EQ(dv::PointCount, 0);
  sheet.reset();
  TearDown();
  calc.Restart();
  ASSERT_TRUE(calc.Error().empty()) << calc.Error();
}

}  // namespace
