// SPDX-License-Identifier: GPL-3.0-or-later
// The point text dialog: label flags with "Coordinates" and "Z-coordinate only" exclusive, and
// the decimals box, enabled while one of those two is checked.
#include "dialogs/frmText.h"

#include <cmath>

#include "core/Conversions.h"
#include "core/MainMod.h"
#include "dvp/ui.h"

namespace dv {

namespace {
constexpr const char* kCaptions[frmText::kFlags] = {"Point IDs", "Coordinates", "Z-coordinate only",
                                                    "Description"};
constexpr int kCoordinates = 1, kZOnly = 2;
}  // namespace

std::int16_t DecimalsOf(const std::string& text) {
  // Pasted text may hold anything: read it leniently and keep it within what a label can show.
  double v = std::nearbyint(Val(text));
  if (!(v >= 0)) return 0;
  if (v > frmText::kMaxDecimals) return frmText::kMaxDecimals;
  return CInt(v);
}

frmText::frmText()
    : Form("frmText", "Point Text"),
      Frame2(*this, "Frame2"),
      Label1(*this, "Label1", "Decimals:"),
      txtDecimals(*this, "txtDecimals"),
      hovOK2(*this, "hovOK2"),
      hovCancel2(*this, "hovCancel2") {
  // Layout in twips: the label choices in their frame, the decimals box and the buttons below.
  Frame2.Move(120, 60, 2880, 1440);
  Label1.Move(240, 1740, 900, 255);
  txtDecimals.Move(1200, 1700, 480, 315);
  hovOK2.Move(2040, 1680, 360, 360);
  hovCancel2.Move(2520, 1680, 360, 360);
  for (int i = 0; i < kFlags; ++i) {
    chkCoords[i] = std::make_unique<dvp::ui::CheckBox>(*this, "chkCoords(" + std::to_string(i) + ")", kCaptions[i]);
    chkCoords[i]->Move(300, 240 + i * 300, 2520, 255);
    chkCoords[i]->Click = [this, i] { chkCoords_Click(i); };
  }
  SetButtonGlyph(hovOK2, "ok", "OK");
  SetButtonGlyph(hovCancel2, "cancel", "Cancel");
  txtDecimals.Change = [this] { txtDecimals_Change(); };
  txtDecimals.KeyPress = [this](int& k) { txtDecimals_KeyPress(k); };
  txtDecimals.LostFocus = [this] { txtDecimals_LostFocus(); };
  hovOK2.Click = [this] { hovOK2_Click(); };
  hovCancel2.Click = [this] { hovCancel2_Click(); };
  Form_Load();
}

void frmText::Form_Load() {
  flags_ = TxtOption;
  // The flags are written in place by position: a short stored text is padded with "0".
  if (flags_.size() < kFlags) flags_.append(kFlags - flags_.size(), '0');
  decimals_ = NumDecimals;
  for (int i = 0; i < kFlags; ++i) chkCoords[i]->SetValue(flags_[i] == '1' ? 1 : 0);
  txtDecimals.SetText(std::to_string(decimals_));
  txtDecimals.Enabled = flags_[kCoordinates] == '1' || flags_[kZOnly] == '1';
}

void frmText::chkCoords_Click(int index) {
  const bool checked = chkCoords[index]->Value() == 1;
  flags_[index] = checked ? '1' : '0';
  if (index != kCoordinates && index != kZOnly) return;
  const int other = index == kCoordinates ? kZOnly : kCoordinates;
  if (checked) {
    txtDecimals.Enabled = true;
    chkCoords[other]->SetValue(0);   // raises its own click, which clears its flag
  } else if (chkCoords[other]->Value() == 0) {
    txtDecimals.Enabled = false;
  }
}

void frmText::txtDecimals_Change() { decimals_ = DecimalsOf(txtDecimals.Text()); }

void frmText::txtDecimals_KeyPress(int& keyAscii) {
  if (keyAscii >= '0' && keyAscii <= '9') {
    if (!txtDecimals.Text().empty() && txtDecimals.SelLength == 0) keyAscii = 0;
    return;
  }
  if (keyAscii == dvp::ui::kKeyBackspace || keyAscii == dvp::ui::kKeyTab || keyAscii == dvp::ui::kKeyEnter)
    return;
  keyAscii = 0;
}

void frmText::txtDecimals_LostFocus() {
  if (txtDecimals.Text().empty()) txtDecimals.SetText("0");
}

void frmText::hovOK2_Click() {
  TxtOption = flags_;
  NumDecimals = decimals_;
  SaveOptions();
  Unload();
}

void frmText::hovCancel2_Click() { Unload(); }

}  // namespace dv
