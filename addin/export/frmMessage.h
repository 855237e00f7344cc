#pragma once
// The progress window of the export: caption "Dorvane Rori", the step text Label1 and the
// progress bar ProgressBar1 (0 to 100). No buttons and no behaviour of its own; shown modeless.
#include <string>

#include "dvp/forms.h"

namespace dv {

class frmMessage : public dvp::ui::Form {
 public:
  frmMessage();
  dvp::ui::Label Label1;
  dvp::ui::ProgressBar ProgressBar1;

  // A new step text, repainted at once.
  void SetStep(const std::string& text);
  // A counted phase: the bar at 0 and visible; its end: the bar hidden.
  void StartProgress();
  void EndProgress();
};

// The one instance, created when first used after an unload.
frmMessage& MessageForm();
// Closes the window and drops the instance (nothing happens when there is none).
void UnloadMessageForm();

}  // namespace dv
