// SPDX-License-Identifier: GPL-3.0-or-later
// The hover button: pictures, tool tip, pointer tracking by timer, click on release.
#include "dialogs/ControlKS2.h"

#include <ostream>

#include "dialogs/Artwork.h"
#include "dvp/ui.h"

namespace dv {

namespace {
constexpr const char* kKeyOut = "PictureOut";
constexpr const char* kKeyOver = "PictureOver";
constexpr const char* kKeyTip = "TipText";
constexpr const char* kNone = "<none>";   // bag text of "no picture"
constexpr int kTimerIntervalMs = 1;
}  // namespace

ControlKS2::ControlKS2(dvp::ui::Form& owner, std::string name)
    : Control(owner, name, "HoverButton"), timer1_(owner, name + ".Timer1", kTimerIntervalMs) {
  timer1_.Enabled = false;
  timer1_.Visible = false;
  timer1_.Tick = [this] { Timer1_Timer(); };
  // Creation: the template pictures of the hidden images, normal look, no tip, not hovering.
  picDefaultOut_ = kTemplateOut;
  picDefaultOver_ = kTemplateOver;
  shownPicture_ = NormalPicture();
  tipEmpty_.clear();
  ToolTipText = ShownTip();
  isHover_ = false;
}

const std::string& ControlKS2::NormalPicture() const {
  return pictureOut_ ? *pictureOut_ : picDefaultOut_;
}
const std::string& ControlKS2::HoverPicture() const {
  return pictureOver_ ? *pictureOver_ : picDefaultOver_;
}

void ControlKS2::SetPictureOut(PictureRef vNewPic) {
  pictureOut_ = std::move(vNewPic);
  shownPicture_ = NormalPicture();
  changed_[kKeyOut] = true;
}

void ControlKS2::SetPictureOver(PictureRef vNewPic) {
  // The shown picture stays: the new hover picture appears from the next hover on.
  pictureOver_ = std::move(vNewPic);
  changed_[kKeyOver] = true;
}

void ControlKS2::SetTipText(std::string vNewText) {
  tipText_ = std::move(vNewText);
  ToolTipText = ShownTip();
  changed_[kKeyTip] = true;
}

bool ControlKS2::PropertyChanged(const std::string& key) const {
  auto it = changed_.find(key);
  return it != changed_.end() && it->second;
}

void ControlKS2::InitProperties() {
  pictureOut_ = std::string();
  pictureOver_ = std::string();
  tipText_.clear();
}

void ControlKS2::ReadProperties(const PropertyBag& bag) {
  auto read = [&](const char* key) -> PictureRef {
    auto it = bag.find(key);
    if (it == bag.end() || it->second == kNone) return std::nullopt;
    return it->second;
  };
  pictureOut_ = read(kKeyOut);
  pictureOver_ = read(kKeyOver);
  auto tip = bag.find(kKeyTip);
  tipText_ = tip == bag.end() ? std::string() : tip->second;
  shownPicture_ = NormalPicture();
  ToolTipText = ShownTip();
  changed_.clear();
}

void ControlKS2::WriteProperties(PropertyBag& bag) const {
  // A value equal to its default (no picture, empty tip) is not stored.
  if (pictureOut_) bag[kKeyOut] = *pictureOut_; else bag.erase(kKeyOut);
  if (pictureOver_) bag[kKeyOver] = *pictureOver_; else bag.erase(kKeyOver);
  if (!tipText_.empty()) bag[kKeyTip] = tipText_; else bag.erase(kKeyTip);
}

// The pointer is over the button when its client position lies inside the control's size,
// bounds included; the size is in twips, 15 to a pixel.
bool ControlKS2::HitTest() {
  dvp::ui::Point p;
  if (!dvp::ui::GetCursorPos(&p)) return false;
  if (!dvp::ui::ScreenToClient(*this, &p)) return false;
  ptCursor_ = p;
  return p.x >= 0 && p.x <= Width / kTwipsPerPixel && p.y >= 0 && p.y <= Height / kTwipsPerPixel;
}

void ControlKS2::imgShow_MouseMove(std::int16_t button, std::int16_t shift, float x, float y) {
  if (HitTest() && !isHover_) {
    shownPicture_ = HoverPicture();
    isHover_ = true;
    timer1_.Enabled = true;
    if (MouseMove) MouseMove(button, shift, x, y);
  }
}

void ControlKS2::Timer1_Timer() {
  if (!timer1_.Enabled) return;   // ticks come only while hovering
  if (!HitTest()) {
    isHover_ = false;
    shownPicture_ = NormalPicture();
    if (MouseOut) MouseOut();
    timer1_.Enabled = false;
  }
}

void ControlKS2::imgShow_MouseDown(std::int16_t button, std::int16_t shift, float x, float y) {
  if (MouseDown) MouseDown(button, shift, x, y);
}

void ControlKS2::imgShow_MouseUp(std::int16_t button, std::int16_t shift, float x, float y) {
  if (!(HitTest() && isHover_)) return;
  if (button == dvp::ui::kLeftButton) {
    shownPicture_ = HoverPicture();
    if (Click) Click();
  }
  if (MouseUp) MouseUp(button, shift, x, y);
}

void ControlKS2::UserClick() {
  if (!Enabled || !Visible) return;
  // Where the view has the pointer, in the inner image's twips (as mouse events carry them).
  dvp::ui::Point p;
  if (dvp::ui::GetCursorPos(&p)) dvp::ui::ScreenToClient(*this, &p);
  const float x = static_cast<float>(p.x * kTwipsPerPixel);
  const float y = static_cast<float>(p.y * kTwipsPerPixel);
  imgShow_MouseMove(0, 0, x, y);
  imgShow_MouseDown(dvp::ui::kLeftButton, 0, x, y);
  imgShow_MouseUp(dvp::ui::kLeftButton, 0, x, y);
}

void ControlKS2::PointerMove(int button, int shift, float x, float y) {
  imgShow_MouseMove(static_cast<std::int16_t>(button), static_cast<std::int16_t>(shift), x, y);
}
void ControlKS2::PointerDown(int button, int shift, float x, float y) {
  imgShow_MouseDown(static_cast<std::int16_t>(button), static_cast<std::int16_t>(shift), x, y);
}
void ControlKS2::PointerUp(int button, int shift, float x, float y) {
  imgShow_MouseUp(static_cast<std::int16_t>(button), static_cast<std::int16_t>(shift), x, y);
}

void ControlKS2::Describe(std::ostream& out) const {
  WriteListing(out, "picture=\"" + shownPicture_ + "\"");
}

void SetButtonGlyph(ControlKS2& button, const std::string& glyph, const std::string& tip) {
  button.SetPictureOut(art::ButtonPictureName(glyph, false));
  button.SetPictureOver(art::ButtonPictureName(glyph, true));
  if (!tip.empty()) button.SetTipText(tip);
}

}  // namespace dv
