// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmSurface, "Surface": the terrain surface's options (maximum edge, breakline codes, contour
// interval and major step, datum, LandXML file, faces as polyface meshes or 3DFACE entities),
// saved on a valid OK; and "Save LandXML..." of the data area's surface at once.
#include <string>

#include "dialogs/ControlKS2.h"
#include "dvp/forms.h"

namespace dv {

class frmSurface : public dvp::ui::Form {
 public:
  frmSurface();   // loads: the controls show the current settings

  // Handlers.
  void Form_Load();
  void txtMaxEdge_KeyPress(int& keyAscii);
  void txtInterval_KeyPress(int& keyAscii);
  void txtMajor_KeyPress(int& keyAscii);
  void txtDatum_KeyPress(int& keyAscii);
  void hovLandXml_Click();
  void hovOK3_Click();
  void hovCancel3_Click();

  dvp::ui::Label Label1;
  dvp::ui::TextBox txtMaxEdge;
  dvp::ui::Label Label2;
  dvp::ui::TextBox txtBreaklines;
  dvp::ui::Label Label3;
  dvp::ui::TextBox txtInterval;
  dvp::ui::Label Label4;
  dvp::ui::TextBox txtMajor;
  dvp::ui::Label Label5;
  dvp::ui::TextBox txtDatum;
  dvp::ui::Label Label6;
  dvp::ui::TextBox txtLandXml;
  ControlKS2 hovLandXml;
  dvp::ui::CheckBox chk3DFace;
  ControlKS2 hovOK3, hovCancel3;

 private:
  // The options in the boxes are usable; otherwise the refusal is shown and the box at fault
  // takes the focus.
  bool Valid();
};

}  // namespace dv
