#pragma once
// A view for tests of the range prompt: answers it from a queue (cancel when the queue is empty)
// and records the prompts it was shown. Everything else does nothing.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dvp/ui.h"

namespace dvtest {

class AnswerView : public dvp::ui::View {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<std::pair<std::string, std::string>> prompts;   // prompt, title

  int MsgBox(const std::string&, int, const std::string&) override { return dvp::ui::vbOK; }
  std::optional<std::string> InputRange(const std::string& prompt, const std::string& title) override {
    prompts.emplace_back(prompt, title);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
  bool GetOpenFileName(dvp::ui::OpenFileName&) override { return false; }
  bool ChooseColor(dvp::ui::ChooseColorRecord&) override { return false; }
  void ShowModal(dvp::ui::Form&) override {}
  void ShowModeless(dvp::ui::Form&) override {}
  void Closed(dvp::ui::Form&) override {}
  void ShowPopup(dvp::ui::Form&, dvp::ui::PopupMenu&) override {}
  void Repaint(dvp::ui::Control&) override {}
  void DoEvents() override {}
  dvp::ui::Point CursorPos() override { return {}; }
  dvp::ui::Point ScreenToClient(const dvp::ui::Control&, dvp::ui::Point p) override { return p; }
};

}  // namespace dvtest
