// SPDX-License-Identifier: GPL-3.0-or-later
// The point style dialog: figure pictures, size and displacement boxes with their key filters.
#include "dialogs/frmStyle.h"

#include "core/MainMod.h"
#include "dialogs/Artwork.h"
#include "dialogs/KeyFilters.h"
#include "dvp/error.h"
#include "dvp/ui.h"
#include "dvp/value.h"

namespace dv {

// Builds the 20 pictures and every other control, wires the handlers, and calls Form_Load last so
// the controls show the settings.
frmStyle::frmStyle()
    : Form("frmStyle", "Point Style"),
      Frame1(*this, "Frame1"),
      Label1(*this, "Label1", "Point size     (absolute units)"),
      Label2(*this, "Label2", "text displacement"),
      txtSize(*this, "txtSize"),
      txtInsert(*this, "txtInsert"),
      hovOK(*this, "hovOK"),
      hovCancel(*this, "hovCancel") {
  for (int i = 0; i < kPictures; ++i) {
    Picture1[i] = std::make_unique<dvp::ui::Picture>(*this, "Picture1(" + std::to_string(i) + ")");
    // Five pictures to a row, 480 twips apart. Picture 7, for example, is in column 2, row 1: Left
    // 1200, Top 720. Each is 420 twips square, leaving a 60-twip gap.
    Picture1[i]->Left = 240 + (i % kFigures) * 480;
    Picture1[i]->Top = 240 + (i / kFigures) * 480;
    Picture1[i]->Width = Picture1[i]->Height = 420;
    // i is captured by value, so each picture reports its own index.
    Picture1[i]->Click = [this, i] { Picture1_Click(i); };
  }
  // Layout in twips: the figures in their frame on the left, the boxes and buttons beside it.
  Frame1.Move(120, 60, 2580, 2040);
  Label1.Move(2880, 180, 2520, 255);
  txtSize.Move(2880, 460, 1200, 315);
  Label2.Move(2880, 900, 2520, 255);
  txtInsert.Move(2880, 1180, 1200, 315);
  hovOK.Move(2880, 1740, 360, 360);
  hovCancel.Move(3360, 1740, 360, 360);
  SetButtonGlyph(hovOK, "ok", "OK");
  SetButtonGlyph(hovCancel, "cancel", "Cancel");
  txtSize.KeyPress = [this](int& k) { txtSize_KeyPress(k); };
  txtInsert.KeyPress = [this](int& k) { txtInsert_KeyPress(k); };
  txtSize.LostFocus = [this] { txtSize_LostFocus(); };
  hovOK.Click = [this] { hovOK_Click(); };
  hovCancel.Click = [this] { hovCancel_Click(); };
  Form_Load();
}

// The index is 1-based. Picture 8 gives "figure07", and picture 28 gives 28 - 1 - 20 = 7,
// highlighted: "figure07_sel".
std::string frmStyle::ImageList1(int picture) {
  return picture <= kPictures ? art::FigureName(picture - 1, false)
                              : art::FigureName(picture - 1 - kPictures, true);
}

void frmStyle::Form_Load() {
  txtSize.SetText(PDSize);
  txtInsert.SetText(TxtInsert);
  // All pictures are set to normal first, then the selected one gets its highlighted picture
  // (0-based index + 21).
  for (int i = 0; i < kPictures; ++i) Picture1[i]->PictureName = ImageList1(i + 1);
  // A stored mode or surround outside the pictures selects the first picture.
  if (PDMode >= 0 && PDMode < kFigures && PDSurround >= 0 && PDSurround < kPictures / kFigures)
    selected_ = static_cast<std::int16_t>(kFigures * PDSurround + PDMode);
  else
    selected_ = 0;
  // For example, PDSurround 1 and PDMode 2 give selected 7, then ImageList1(28), which is
  // "figure07_sel".
  Picture1[selected_]->PictureName = ImageList1(selected_ + 21);
}

void frmStyle::Picture1_Click(int index) {
  // Clicking the selected picture changes nothing. Otherwise the old one turns normal and the new
  // one highlighted, so exactly one stays highlighted.
  if (index == selected_) return;
  Picture1[selected_]->PictureName = ImageList1(selected_ + 1);
  Picture1[index]->PictureName = ImageList1(index + 21);
  selected_ = static_cast<std::int16_t>(index);
}

void frmStyle::txtSize_KeyPress(int& keyAscii) {
  if (keyAscii == dvp::ui::kKeyEnter) {
    txtInsert.SetText(txtSize.Text());
    SetFocus(&txtInsert);
    // The Enter key is swallowed so the box never receives it.
    keyAscii = 0;
    return;
  }
  FilterDecimalKey(txtSize.Text(), keyAscii);
}

void frmStyle::txtInsert_KeyPress(int& keyAscii) {
  if (keyAscii == dvp::ui::kKeyEnter) {
    SetFocus(&hovOK);
    keyAscii = 0;
    return;
  }
  FilterDecimalKey(txtInsert.Text(), keyAscii);
}

// Leaving the size box always overwrites the displacement with the size, so a displacement typed
// before the size is replaced.
void frmStyle::txtSize_LostFocus() { txtInsert.SetText(txtSize.Text()); }

void frmStyle::hovOK_Click() {
  // The four settings take the dialog's values before the check; only SaveOptions and Unload wait
  // for a valid size.
  PDSize = txtSize.Text();
  TxtInsert = txtInsert.Text();
  // For example, selected 13 gives mode 3 and surround 2.
  PDMode = static_cast<std::int16_t>(selected_ % kFigures);
  PDSurround = static_cast<std::int16_t>(selected_ / kFigures);
  // The size must be a number other than 0; text that is no number at all is refused alike.
  bool valid = false;
  try {
    valid = dvp::ToDouble(dvp::Value(PDSize)) != 0;
  } catch (const dvp::PlatformError&) {
    valid = false;
  }
  if (!valid) {
    dvp::ui::MsgBox("Invalid point size", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
    // The dialog stays open with the size box focused.
    SetFocus(&txtSize);
    return;
  }
  SaveOptions();
  Unload();
}

void frmStyle::hovCancel_Click() { Unload(); }

}  // namespace dv
