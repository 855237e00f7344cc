// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view for tests of the range prompt: answers it from a queue (cancel when the queue is empty)
// and records the prompts it was shown. Everything else does nothing.
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "dvp/ui.h"
#include "quiet_view.h"

namespace dvtest {

class AnswerView : public QuietView {
 public:
  std::deque<std::optional<std::string>> answers;
  std::vector<std::pair<std::string, std::string>> prompts;   // prompt, title

  std::optional<std::string> InputRange(const std::string& prompt, const std::string& title) override {
    prompts.emplace_back(prompt, title);
    if (answers.empty()) return std::nullopt;
    auto a = answers.front();
    answers.pop_front();
    return a;
  }
};

}  // namespace dvtest
