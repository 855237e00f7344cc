// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The progress window of the export: caption "Dorvane Rori", the step text Label1, the progress
// bar ProgressBar1 (0 to 100), and the hover button hovCancel, shown while the triangulation
// program runs, that stops it. Shown modeless.
#include <string>

#include "dialogs/ControlKS2.h"
#include "dvp/forms.h"

namespace dv {

class frmMessage : public dvp::ui::Form {
 public:
  frmMessage();
  dvp::ui::Label Label1;
  dvp::ui::ProgressBar ProgressBar1;
  ControlKS2 hovCancel;

  // A new step text, repainted at once.
  void SetStep(const std::string& text);
  // A counted phase: the bar at 0 and visible; its end: the bar hidden.
  void StartProgress();
  void EndProgress();
  // The Cancel button for a phase that the user may stop; whether it was pressed since shown.
  void ShowCancel(bool shown);
  bool CancelPressed() const { return cancelPressed_; }

 private:
  void hovCancel_Click();
  bool cancelPressed_ = false;
};

// The one instance, created when first used after an unload.
frmMessage& MessageForm();
// Closes the window and drops the instance (nothing happens when there is none).
void UnloadMessageForm();

}  // namespace dv
