// SPDX-License-Identifier: GPL-3.0-or-later
// The user's actions of a script, followed against the active form of the scripted view.
#include <algorithm>
#include <charconv>

#include "dvp/ascii.h"
#include "ui/scripted_view_impl.h"

namespace dvp::ui {

namespace script {

// Strips spaces, tabs and carriage returns from both ends; an all-blank line gives "".
std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Splits on spaces and tabs. The result always holds at least one word (an empty one for a blank
// line), so callers read words[0] without checking.
std::vector<std::string> Words(const std::string& s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  if (words.empty()) words.emplace_back();
  return words;
}

// Skips n words and then exactly one blank, keeping any further blanks; e.g. "type txt  hi" with n
// 2 gives " hi", so typed text may begin with a space.
std::string AfterWords(const std::string& s, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t w = 0; w < n; ++w) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
  }
  if (i < s.size()) ++i;   // the one blank that separates the text
  return s.substr(std::min(i, s.size()));
}

}  // namespace script

namespace {

// Accepts only when the whole string is the number, so "12x" and "" fail.
bool ParseInt(const std::string& s, int& v) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  return ec == std::errc() && p == end;
}

bool IsHexColour(const std::string& s) {
  return s.size() == 6 &&
         std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Canonical spellings: a message answer is stored as spelled here, whatever case the script used.
const char* const kMessageAnswers[] = {"OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};

}  // namespace

// Queues the answer for a later prompt of its kind. Range and file values are kept as written and
// checked when a prompt uses them, while colours and message buttons are checked now.
void ScriptedView::Impl::QueueAnswer(const std::vector<std::string>& words,
                                     const std::string& rest, std::size_t line) {
  if (words.size() < 3) {
    Error(line, "answer needs a kind (range, file, color, message) and a value");
    return;
  }
  const std::string kind = AsciiLower(words[1]);
  const bool cancel = AsciiLower(rest) == "cancel";
  if (kind == "range") {
    answers[kRange].push_back({rest, line});
  } else if (kind == "file") {
    answers[kFile].push_back({rest, line});
  } else if (kind == "color" || kind == "colour") {
    // A colour must be exactly one word of six hex digits, so ChooseColor can parse it without
    // further checks.
    if (!cancel && (words.size() != 3 || !IsHexColour(words[2])))
      Error(line, "a colour is six hex digits RRGGBB or cancel, not " + rest);
    else
      answers[kColor].push_back({rest, line});
  } else if (kind == "message") {
    const std::string want = AsciiLower(rest);
    for (const char* name : kMessageAnswers)
      if (AsciiLower(name) == want) {
        answers[kMessage].push_back({name, line});
        return;
      }
    Error(line, "a message answer is OK, Cancel, Yes, No, Abort, Retry or Ignore, not " + rest);
  } else {
    Error(line, "unknown answer kind " + words[1]);
  }
}

// Runs one script line against the form; `line` is the 1-based number that error messages cite.
void ScriptedView::Impl::Execute(Form& form, std::size_t index) {
  const std::string& text = lines[index];
  const std::size_t line = index + 1;
  const auto words = script::Words(text);
  const std::string action = AsciiLower(words[0]);

  if (action == "answer") {
    QueueAnswer(words, script::Trim(script::AfterWords(text, 2)), line);
    return;
  }
  if (action == "show") {
    form.Describe(out);
    return;
  }
  if (action == "close") {
    form.Unload();   // prints its [close] line
    return;
  }
  // While a pop-up is up, ShowPopup takes the menu lines itself, so one that reaches here has no
  // menu.
  if (action == "menu") {
    Error(line, "no pop-up menu is open");
    return;
  }
  if (action != "click" && action != "type" && action != "key" && action != "select") {
    Error(line, "unknown action " + words[0]);
    return;
  }
  if (words.size() < 2) {
    Error(line, action + " needs a control name");
    return;
  }

  Control* c = form.Find(words[1]);
  if (!c) {
    Error(line, "no control " + words[1] + " on " + form.Name());
    return;
  }
  // A control a user cannot reach refuses the action with an error instead of acting.
  if (!c->Visible || !c->Enabled) {
    Error(line, words[1] + (c->Visible ? " is disabled" : " is hidden"));
    return;
  }
  auto* box = dynamic_cast<TextBox*>(c);
  // Focus as a click gives it: a text box that gets it has its caret after its text.
  auto focus = [&] {
    if (!c->CanFocus() || form.ActiveControl() == c) return;
    if (box) {
      box->SelStart = static_cast<int>(box->Text().size());
      box->SelLength = 0;
    }
    form.SetFocus(c);
  };

  if (action == "click") {
    if (words.size() != 2) {
      Error(line, "click takes one control name");
      return;
    }
    // Menu items are picked from their menu once it is up; menus and timers are not on screen.
    if (c->Kind() == "MenuItem" || c->Kind() == "PopupMenu" || c->Kind() == "Timer") {
      Error(line, words[1] + " cannot be clicked" +
                      (c->Kind() == "MenuItem" ? " (pick it with menu when its menu is up)" : ""));
      return;
    }
    focus();
    // Saving and restoring the pointer means nested clicks, run by a modal form that a click
    // handler opens, do not change what the outer click reports.
    const Control* outer = pointerOn;
    pointerOn = c;
    c->UserClick();
    pointerOn = outer;
    // The pointer has moved away: hover buttons notice it at their next timer tick.
    TickTimers(form);
    return;
  }

  if (action == "type") {
    const std::string keys = script::AfterWords(text, 2);
    if (!box) {
      Error(line, words[1] + " is not a text box");
    } else if (keys.empty()) {
      Error(line, "type needs the text to type");
    } else {
      focus();
      // Each character goes through TypeKey, so KeyPress handlers see every key.
      for (unsigned char ch : keys) box->TypeKey(ch);
    }
    return;
  }

  if (action == "key") {
    static const std::pair<const char*, int> kKeys[] = {
        {"enter", kKeyEnter}, {"tab", kKeyTab}, {"backspace", kKeyBackspace}};
    int code = 0;
    if (words.size() == 3)
      for (const auto& [name, k] : kKeys)
        if (AsciiLower(words[2]) == name) code = k;
    if (code == 0) {
      Error(line, "key takes a control name and Enter, Tab or Backspace");
      return;
    }
    // A control that is neither a text box nor focusable cannot take keys.
    if (!box && !c->CanFocus()) {
      Error(line, words[1] + " does not take keys");
      return;
    }
    focus();
    // For a control that is not a text box, the key is only a focus move, so it counts as passed.
    const bool passed = box ? box->TypeKey(code) : true;
    // Tab moves on only when the box let it through and no handler has already moved the focus.
    if (code == kKeyTab && passed && form.ActiveControl() == c)
      if (Control* next = form.NextInTabOrder(c)) form.SetFocus(next);
    return;
  }

  // select CONTROL [START LENGTH]
  if (!box) {
    Error(line, words[1] + " is not a text box");
    return;
  }
  constexpr int kToTheEnd = -1;
  int start = 0, length = kToTheEnd;
  if (words.size() == 4) {
    if (!ParseInt(words[2], start) || !ParseInt(words[3], length) || start < 0 || length < 0) {
      Error(line, "select takes a start and a length, both whole numbers from 0");
      return;
    }
  } else if (words.size() != 2) {
    Error(line, "select takes a control name and optionally a start and a length");
    return;
  }
  // The focus first: taking it may change this box's text (the LostFocus handler of the box that
  // had it), and the selection is made in the text the box then holds.
  focus();
  const int size = static_cast<int>(box->Text().size());
  // Without a start and a length, the whole text is selected.
  if (length == kToTheEnd) length = size;
  // Positions beyond the text are cut back; e.g. "hello" with select 3 10 gives start 3 and length
  // 2, and select 9 1 gives start 5 and length 0.
  box->SelStart = std::min(start, size);
  box->SelLength = std::min(length, size - box->SelStart);
}

}  // namespace dvp::ui
