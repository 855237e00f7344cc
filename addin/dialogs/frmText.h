// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmText, "Point Text": which labels the export writes beside each point and the decimals of
// coordinate labels (settings TxtOption and NumDecimals). Works on private copies; OK saves them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/ControlKS2.h"
#include "dvp/forms.h"

namespace dv {

class frmText : public dvp::ui::Form {
 public:
  static constexpr int kFlags = 4;
  static constexpr int kMaxDecimals = 15;

  frmText();   // loads: the controls show the current settings

  const std::string& WorkingFlags() const { return flags_; }
  std::int16_t WorkingDecimals() const { return decimals_; }

  // Handlers.
  void Form_Load();
  void chkCoords_Click(int index);
  void txtDecimals_Change();
  void txtDecimals_KeyPress(int& keyAscii);
  void txtDecimals_LostFocus();
  void hovOK2_Click();
  void hovCancel2_Click();

  dvp::ui::Frame Frame2;
  std::array<std::unique_ptr<dvp::ui::CheckBox>, kFlags> chkCoords;
  dvp::ui::Label Label1;
  dvp::ui::TextBox txtDecimals;
  ControlKS2 hovOK2, hovCancel2;

 private:
  std::string flags_;
  std::int16_t decimals_ = 0;
};

// The decimals a text gives: its leading number rounded (halves to even), held to 0..15;
// 0 for text that is no number.
std::int16_t DecimalsOf(const std::string& text);

}  // namespace dv
