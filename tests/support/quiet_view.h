// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A view for tests that shows nothing: message boxes answer OK, prompts and dialogs are
// cancelled, forms open and close at once, the pointer stays at the origin. Test views derive
// from it and override only what their test looks at.
#include <optional>
#include <string>

#include "dvp/forms.h"
#include "dvp/ui.h"

namespace dvtest {

class QuietView : public dvp::ui::View {
 public:
  int MsgBox(const std::string&, int, const std::string&) override { return dvp::ui::vbOK; }
  std::optional<std::string> InputRange(const std::string&, const std::string&) override {
    return std::nullopt;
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
