// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ControlKS2, the hover button used for every button of the add-in's windows: one picture while
// the pointer is away, another while it is over the button, a tool tip, and a click when the left
// button is released over it. Leaving is detected by polling the cursor with a timer while the
// button is in the hover state, so the button returns to normal even when the pointer leaves fast.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "dvp/forms.h"
#include "dvp/ui.h"

namespace dv {

// Design-time properties of a control, saved with the window that holds it.
using PropertyBag = std::map<std::string, std::string>;

class ControlKS2 : public dvp::ui::Control {
 public:
  // Pictures are referred to by name (see dialogs/Artwork.h); an empty name is a picture
  // without an image, which counts as set.
  using PictureRef = std::optional<std::string>;
  using MouseHandler = std::function<void(std::int16_t button, std::int16_t shift, float x, float y)>;

  static constexpr const char* kTemplateOut = "hover_out";    // picture of imgO
  static constexpr const char* kTemplateOver = "hover_over";  // picture of imgI
  static constexpr int kTwipsPerPixel = 15;

  ControlKS2(dvp::ui::Form& owner, std::string name);

  const PictureRef& PictureOut() const { return pictureOut_; }
  void SetPictureOut(PictureRef vNewPic);
  const PictureRef& PictureOver() const { return pictureOver_; }
  void SetPictureOver(PictureRef vNewPic);
  const std::string& TipText() const { return tipText_; }
  void SetTipText(std::string vNewText);

  // What the inner image shows now, and whether the pointer is counted as over the button.
  const std::string& ShownPicture() const override { return shownPicture_; }
  bool IsHover() const { return isHover_; }
  dvp::ui::Timer& Timer1() { return timer1_; }

  // Events (Click is the control's own).
  std::function<void()> MouseOut;
  MouseHandler MouseMove, MouseDown, MouseUp;

  // Events of the inner image imgShow and of the timer, as the view delivers them.
  void imgShow_MouseMove(std::int16_t button, std::int16_t shift, float x, float y);
  void imgShow_MouseDown(std::int16_t button, std::int16_t shift, float x, float y);
  void imgShow_MouseUp(std::int16_t button, std::int16_t shift, float x, float y);
  void Timer1_Timer();

  // Designer life: a new instance gets empty pictures; saved properties are read and written.
  void InitProperties();
  void ReadProperties(const PropertyBag& bag);
  void WriteProperties(PropertyBag& bag) const;
  // Properties changed since the window was loaded (for the designer's save).
  bool PropertyChanged(const std::string& key) const;

  // A user's left click: the pointer moves over the button, presses and releases there.
  void UserClick() override;
  // A windowed view's pointer events go to the inner image, which fills the control.
  bool TracksPointer() const override { return true; }
  void PointerMove(int button, int shift, float x, float y) override;
  void PointerDown(int button, int shift, float x, float y) override;
  void PointerUp(int button, int shift, float x, float y) override;
  // A click gives the button the focus (the box the user leaves sees its LostFocus).
  bool CanFocus() const override { return true; }
  void Describe(std::ostream& out) const override;

 private:
  bool HitTest();
  const std::string& NormalPicture() const;
  const std::string& HoverPicture() const;
  const std::string& ShownTip() const { return tipText_.empty() ? tipEmpty_ : tipText_; }

  dvp::ui::Timer timer1_;
  PictureRef pictureOut_, pictureOver_;
  std::string picDefaultOut_, picDefaultOver_;
  std::string tipText_, tipEmpty_;
  std::string shownPicture_;
  bool isHover_ = false;
  dvp::ui::Point ptCursor_;
  std::map<std::string, bool> changed_;
};

// Gives `button` the two pictures of the button glyph `glyph` (see dialogs/Artwork.h) and the
// tool tip `tip`; an empty tip leaves the button's tip as it is.
void SetButtonGlyph(ControlKS2& button, const std::string& glyph, const std::string& tip);

}  // namespace dv
