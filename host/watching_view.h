// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view that passes everything to another view and notes what the add-in told the user: its
// message boxes, and whether the export's progress window reached "Finished".
#include <memory>
#include <string>
#include <vector>

#include "dvp/forms.h"
#include "dvp/ui.h"

namespace host {

class WatchingView : public dvp::ui::ForwardingView {
 public:
  struct Message {
    std::string text, title;
    int buttons = 0, answer = 0;
  };
  using ForwardingView::ForwardingView;

  const std::vector<Message>& Messages() const { return messages_; }
  bool ExportFinished() const { return finished_; }

  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    int answer = ForwardingView::MsgBox(prompt, buttons, title);
    messages_.push_back({prompt, title, buttons, answer});
    return answer;
  }
  void Repaint(dvp::ui::Control& c) override {
    if (c.Owner().Name() == "frmMessage" && c.Name() == "Label1" && c.Caption == "Finished") finished_ = true;
    ForwardingView::Repaint(c);
  }

 private:
  std::vector<Message> messages_;
  bool finished_ = false;
};

// "Title | icon | text" with line breaks as blanks, for a closing line.
std::string MessageLine(const WatchingView::Message& m);

}  // namespace host
