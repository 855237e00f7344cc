// SPDX-License-Identifier: GPL-3.0-or-later
// The add-in itself over a live headless Calc, in this process: the range prompt takes what the
// user selects in Calc while it is up, and a Calc closed in the middle of a run gives the add-in's
// own error message instead of a hang.
#include <gtest/gtest.h>

#include <sstream>

#include "addin_over_calc.h"
#include "core/Process.h"
#include "dvp/ui.h"

namespace {

using dvp::Value;

// The user's hand in Calc: something happens there while the range prompt is up.
class PromptView : public dvp::ui::ForwardingView {
 public:
  PromptView(std::shared_ptr<dvp::ui::View> inner, std::function<void()> whilePromptIsUp)
      : ForwardingView(std::move(inner)), whilePromptIsUp_(std::move(whilePromptIsUp)) {}
  std::optional<std::string> InputRange(const std::string& prompt, const std::string& title) override {
    if (whilePromptIsUp_) whilePromptIsUp_();
    return ForwardingView::InputRange(prompt, title);
  }

 private:
  std::function<void()> whilePromptIsUp_;
};

class CalcAddin : public dvtest::AddinOverCalc {
 protected:
  // One run of the add-in with the user's actions; what the user saw.
  std::string Run(const std::vector<std::string>& actions, std::function<void()> whilePromptIsUp = nullptr) {
    std::ostringstream out;
    auto scripted = std::make_shared<dvp::ui::ScriptedView>(out, actions);
    scripted->SetSelectionSource([this] { return app->SelectionAddress(); });
    auto view = std::make_shared<PromptView>(scripted, std::move(whilePromptIsUp));
    auto previous = dvp::ui::SetView(view);
    dv::Process();
    dvp::ui::SetView(previous);
    return out.str();
  }
};

TEST_F(CalcAddin, ThePromptTakesTheSelectionTheUserMakesInCalc) {
  auto book = LoadSurvey(250);
  auto sheet = book->ActiveSheet();
  for (const char* picked : {"$B:$D", "$B$1:$D$400"}) {
    std::string out = Run({"click hovSet", "answer range selection", "show", "close"},
                          [&] { sheet->ParseAddress(picked)->Activate(); });
    EXPECT_NE(out.find(std::string("[prompt] Data area: ") + picked + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\"250 data points\\nPoint IDs/descriptions at columns: A/E\\nnon-numeric data at address: B252\""),
              std::string::npos)
        << picked << "\n" << out;
    ASSERT_EQ(dv::PointCount, 250);
    EXPECT_EQ(dv::Points[1].ID, "P1");
    EXPECT_EQ(Value(dv::Points[250].X), sheet->CellValue(251, 2));
    ASSERT_TRUE(dv::DataArea);
    EXPECT_EQ(dv::DataArea->Address(), "$A$2:$E$251");
    EXPECT_EQ(app->SelectionAddress(), "$A$2:$E$251");   // the data area is selected in Calc
  }
  app->CloseDocument(book);
}

// Last in this file: it stops the shared Calc and starts another.
TEST_F(CalcAddin, CalcClosedInTheMiddleOfARunGivesTheAddinsErrorAndNoHang) {
  auto book = LoadSurvey(20);
  auto& calc = dvtest::LiveCalc::Get();
  std::string out = Run({"click hovSet", "answer range B:D", "click hovSet", "close"},
                        [&] { dvcalc::StopCalc(calc.Pid()); });
  EXPECT_NE(out.find("[message] Dorvane | exclamation | Error in hovSet_Click: Calc is no longer reachable on pipe '" +
                     calc.Pipe() + "' (it was closed)"),
            std::string::npos)
      << out;
  EXPECT_EQ(dv::PointCount, 0);
  book.reset();
  TearDown();
  calc.Restart();
  ASSERT_TRUE(calc.Error().empty()) << calc.Error();
  // A new connection works although the run's objects of the old one are still around.
  EXPECT_TRUE(calc.Connect()->Connected());
}

}  // namespace
