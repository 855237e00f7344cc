// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// State of the scripted view, shared by its prompt/window half (scripted_view.cpp) and its
// action half (scripted_actions.cpp).
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "dvp/forms.h"
#include "dvp/ui.h"

namespace dvp::ui {

struct ScriptedView::Impl {
  enum AnswerKind { kRange, kFile, kColor, kMessage, kAnswerKinds };
  struct Answer {
    std::string value;
    std::size_t line = 0;   // 1-based line of the script that gave it
  };

  Impl(std::ostream& o, std::vector<std::string> l) : out(o), lines(std::move(l)) {}

  std::ostream& out;
  std::vector<std::string> lines;
  std::size_t pos = 0;   // next line to follow
  int errors = 0;
  std::array<std::deque<Answer>, kAnswerKinds> answers;
  std::vector<Form*> modal;      // innermost last
  std::vector<Form*> modeless;
  std::map<std::string, int> barPercent;   // "form/bar" -> last percentage shown
  const Control* pointerOn = nullptr;      // the control being clicked, if any
  bool ticking = false;
  std::function<std::filesystem::path(const std::string&)> resolver;
  std::function<bool(const std::string&)> hasSheet;
  std::function<std::optional<std::string>()> selection;
  std::size_t windowsShown = 0;

  void Error(std::size_t line, const std::string& problem);
  // Index of the next line that is neither blank nor a comment, skipping those; false at the end.
  bool NextAction(std::size_t& index);
  // The next queued answer of a kind, also taking answer lines that follow at once.
  bool TakeAnswer(AnswerKind kind, Answer& answer);
  void QueueAnswer(const std::vector<std::string>& words, const std::string& rest,
                   std::size_t line);
  // Follows one line of the script with `form` as the active form.
  void Execute(Form& form, std::size_t index);
  void TickTimers(Form& form);
  void ForgetBars(const Form& form);
};

namespace script {
std::string Trim(const std::string& s);
std::vector<std::string> Words(const std::string& s);
// The text after the first `n` words and the single blank that follows them.
std::string AfterWords(const std::string& s, std::size_t n);
}  // namespace script

}  // namespace dvp::ui
