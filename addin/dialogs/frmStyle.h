// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmStyle, "Point Style": one of 20 point figures, the point size and the text displacement of
// point labels (settings PDMode, PDSurround, PDSize, TxtInsert), saved on a valid OK.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dialogs/ControlKS2.h"
#include "dvp/forms.h"

namespace dv {

class frmStyle : public dvp::ui::Form {
 public:
  static constexpr int kPictures = 20;
  static constexpr int kFigures = 5;   // pictures per row: the figure; the row is the surround

  frmStyle();   // loads: the controls show the current settings

  // ImageList1: pictures 1..20 normal, 21..40 highlighted, in index order.
  static std::string ImageList1(int picture);

  std::int16_t SelectedIndex() const { return selected_; }

  // Handlers.
  void Form_Load();
  void Picture1_Click(int index);
  void txtSize_KeyPress(int& keyAscii);
  void txtInsert_KeyPress(int& keyAscii);
  void txtSize_LostFocus();
  void hovOK_Click();
  void hovCancel_Click();

  std::array<std::unique_ptr<dvp::ui::Picture>, kPictures> Picture1;
  dvp::ui::Frame Frame1;
  dvp::ui::Label Label1, Label2;
  dvp::ui::TextBox txtSize, txtInsert;
  ControlKS2 hovOK, hovCancel;

 private:
  std::int16_t selected_ = 0;
};

}  // namespace dv
