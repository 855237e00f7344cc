#pragma once
// A view that passes everything to another view and notes what the add-in told the user: its
// message boxes, and whether the export's progress window reached "Finished".
#include <memory>
#include <string>
#include <vector>

#include "dvp/forms.h"
#include "dvp/ui.h"

namespace host {

class WatchingView : public dvp::ui::View {
 public:
  struct Message {
    std::string text, title;
    int buttons = 0, answer = 0;
  };
  explicit WatchingView(std::shared_ptr<dvp::ui::View> inner) : inner_(std::move(inner)) {}

  const std::vector<Message>& Messages() const { return messages_; }
  bool ExportFinished() const { return finished_; }

  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    int answer = inner_->MsgBox(prompt, buttons, title);
    messages_.push_back({prompt, title, buttons, answer});
    return answer;
  }
  std::optional<std::string> InputRange(const std::string& p, const std::string& t) override {
    return inner_->InputRange(p, t);
  }
  bool GetOpenFileName(dvp::ui::OpenFileName& ofn) override { return inner_->GetOpenFileName(ofn); }
  bool ChooseColor(dvp::ui::ChooseColorRecord& cc) override { return inner_->ChooseColor(cc); }
  void ShowModal(dvp::ui::Form& f) override { inner_->ShowModal(f); }
  void ShowModeless(dvp::ui::Form& f) override { inner_->ShowModeless(f); }
  void Closed(dvp::ui::Form& f) override { inner_->Closed(f); }
  void ShowPopup(dvp::ui::Form& f, dvp::ui::PopupMenu& m) override { inner_->ShowPopup(f, m); }
  void Repaint(dvp::ui::Control& c) override {
    if (c.Owner().Name() == "frmMessage" && c.Name() == "Label1" && c.Caption == "Finished") finished_ = true;
    inner_->Repaint(c);
  }
  void DoEvents() override { inner_->DoEvents(); }
  dvp::ui::Point CursorPos() override { return inner_->CursorPos(); }
  dvp::ui::Point ScreenToClient(const dvp::ui::Control& c, dvp::ui::Point p) override {
    return inner_->ScreenToClient(c, p);
  }

 private:
  std::shared_ptr<dvp::ui::View> inner_;
  std::vector<Message> messages_;
  bool finished_ = false;
};

// "Title | icon | text" with line breaks as blanks, for a closing line.
std::string MessageLine(const WatchingView::Message& m);

}  // namespace host
