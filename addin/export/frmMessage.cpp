// SPDX-License-Identifier: GPL-3.0-or-later
// The export's progress window.
#include "export/frmMessage.h"

#include <memory>

namespace dv {

frmMessage::frmMessage()
    : Form("frmMessage", "Dorvane Rori"),
      Label1(*this, "Label1"),
      ProgressBar1(*this, "ProgressBar1"),
      hovCancel(*this, "hovCancel") {
  Label1.Move(240, 180, 4800, 600);
  ProgressBar1.Move(240, 900, 4800, 255);
  ProgressBar1.Min = 0;
  ProgressBar1.Max = 100;
  ProgressBar1.Visible = false;
  // Below the bar at its right end; the window keeps its size whether the button shows or not.
  hovCancel.Move(4680, 1320, 360, 360);
  SetButtonGlyph(hovCancel, "cancel", "Stop the triangulation");
  hovCancel.Visible = false;
  hovCancel.Click = [this] { hovCancel_Click(); };
}

void frmMessage::ShowCancel(bool shown) {
  cancelPressed_ = false;
  hovCancel.Visible = shown;   // the window shows it at the next processing of its messages
}

void frmMessage::hovCancel_Click() {
  cancelPressed_ = true;
  SetStep("Stopping the triangulation ...");
}

void frmMessage::SetStep(const std::string& text) {
  Label1.Caption = text;
  Label1.Refresh();
}

void frmMessage::StartProgress() {
  ProgressBar1.SetValue(0);
  ProgressBar1.Visible = true;
}

void frmMessage::EndProgress() { ProgressBar1.Visible = false; }

namespace {
std::unique_ptr<frmMessage>& Instance() {
  static std::unique_ptr<frmMessage> form;
  return form;
}
}  // namespace

frmMessage& MessageForm() {
  auto& form = Instance();
  if (!form) form = std::make_unique<frmMessage>();
  return *form;
}

void UnloadMessageForm() {
  auto& form = Instance();
  if (!form) return;
  if (form->IsShown()) form->Unload();
  form.reset();
}

}  // namespace dv
