// SPDX-License-Identifier: GPL-3.0-or-later
// The hover button: pictures in and out of the hover state, click only on a left release over a
// hovered button, and leaving detected by the timer.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/Artwork.h"
#include "dialogs/ControlKS2.h"
#include "dvp/forms.h"
#include "dvp/ui.h"
#include "quiet_view.h"

namespace {

// A view whose pointer the test moves; client pixels are screen pixels minus the control's origin.
class PointerView : public dvtest::QuietView {
 public:
  dvp::ui::Point pointer{-1000, -1000};
  dvp::ui::Point CursorPos() override { return pointer; }
  dvp::ui::Point ScreenToClient(const dvp::ui::Control& c, dvp::ui::Point s) override {
    return {s.x - c.Left / 15, s.y - c.Top / 15};
  }
};

class HoverButton : public ::testing::Test {
 protected:
  void SetUp() override {
    view = std::make_shared<PointerView>();
    dvp::ui::SetView(view);
    button.Left = 150;   // 10 pixels
    button.Top = 300;    // 20 pixels
    button.Width = 600;  // 40 pixels
    button.Height = 450; // 30 pixels
    button.Click = [this] { events.push_back("Click"); };
    button.MouseOut = [this] { events.push_back("MouseOut"); };
    button.MouseMove = [this](std::int16_t b, std::int16_t, float, float) { events.push_back("MouseMove" + std::to_string(b)); };
    button.MouseDown = [this](std::int16_t b, std::int16_t, float, float) { events.push_back("MouseDown" + std::to_string(b)); };
    button.MouseUp = [this](std::int16_t b, std::int16_t, float, float) { events.push_back("MouseUp" + std::to_string(b)); };
  }
  void TearDown() override { dvp::ui::SetView(nullptr); }
  void PointerAt(int x, int y) { view->pointer = {x, y}; }
  void Over() { PointerAt(10 + 20, 20 + 15); }
  void Away() { PointerAt(0, 0); }

  std::shared_ptr<PointerView> view;
  dvp::ui::Form form{"frmTest", "Test"};
  dv::ControlKS2 button{form, "hovTest"};
  std::vector<std::string> events;
};

TEST_F(HoverButton, TemplatePicturesWithoutOwnPictures) {
  EXPECT_EQ(button.ShownPicture(), "hover_out");
  Over();
  button.imgShow_MouseMove(0, 0, 0, 0);
  EXPECT_EQ(button.ShownPicture(), "hover_over");
  EXPECT_TRUE(button.IsHover());
  EXPECT_TRUE(button.Timer1().Enabled);
  EXPECT_TRUE(dv::art::Find("hover_out"));
  EXPECT_TRUE(dv::art::Find("hover_over"));
}

TEST_F(HoverButton, HitTestBoundsAreInclusive) {
  struct Case {
    int x, y;
    bool over;
  } cases[] = {{10, 20, true}, {50, 50, true}, {9, 20, false}, {51, 30, false}, {30, 51, false}, {30, 19, false}};
  for (const auto& c : cases) {
    dv::ControlKS2 b(form, "hovCase");
    b.Left = 150, b.Top = 300, b.Width = 600, b.Height = 450;
    PointerAt(c.x, c.y);
    b.imgShow_MouseMove(0, 0, 0, 0);
    EXPECT_EQ(b.IsHover(), c.over) << c.x << "," << c.y;
  }
}

TEST_F(HoverButton, ClickIsAPressAndLeftReleaseOverTheHoveredButton) {
  button.SetPictureOut("btn_ok_out");
  button.SetPictureOver("btn_ok_over");
  Over();
  button.UserClick();
  EXPECT_EQ(events, (std::vector<std::string>{"MouseMove0", "MouseDown1", "Click", "MouseUp1"}));
  EXPECT_EQ(button.ShownPicture(), "btn_ok_over");
  // Moves while hovering raise nothing more.
  events.clear();
  button.imgShow_MouseMove(0, 0, 0, 0);
  EXPECT_TRUE(events.empty());
  // The pointer leaves: the next tick brings the normal picture back and says so once.
  Away();
  button.Timer1().Tick();
  button.Timer1_Timer();
  EXPECT_EQ(events, std::vector<std::string>{"MouseOut"});
  EXPECT_EQ(button.ShownPicture(), "btn_ok_out");
  EXPECT_FALSE(button.Timer1().Enabled);
}

TEST_F(HoverButton, ReleaseOutsideOrWithOtherButtons) {
  Over();
  button.imgShow_MouseMove(0, 0, 0, 0);
  button.imgShow_MouseDown(1, 0, 0, 0);
  Away();
  button.imgShow_MouseUp(1, 0, 0, 0);
  EXPECT_EQ(events, (std::vector<std::string>{"MouseMove0", "MouseDown1"}));

  events.clear();
  Over();
  button.imgShow_MouseUp(2, 0, 0, 0);
  EXPECT_EQ(events, std::vector<std::string>{"MouseUp2"});

  // A release while not hovering raises nothing; a disabled button takes no click.
  dv::ControlKS2 other(form, "hovOther");
  other.Left = 150, other.Top = 300;
  other.Click = [this] { events.push_back("other Click"); };
  events.clear();
  other.imgShow_MouseUp(1, 0, 0, 0);
  other.Enabled = false;
  other.UserClick();
  EXPECT_TRUE(events.empty());
}

TEST_F(HoverButton, PicturesAndTipAsProperties) {
  button.SetPictureOver("btn_set_over");
  EXPECT_EQ(button.ShownPicture(), "hover_out");   // shown from the next hover on
  button.SetPictureOut("btn_set_out");
  EXPECT_EQ(button.ShownPicture(), "btn_set_out");
  button.SetTipText("Click to define data area");
  EXPECT_EQ(button.ToolTipText, "Click to define data area");
  EXPECT_TRUE(button.PropertyChanged("TipText"));

  dv::PropertyBag bag;
  button.WriteProperties(bag);
  EXPECT_EQ(bag, (dv::PropertyBag{{"PictureOut", "btn_set_out"}, {"PictureOver", "btn_set_over"},
                                  {"TipText", "Click to define data area"}}));
  dv::ControlKS2 loaded(form, "hovLoaded");
  loaded.ReadProperties(bag);
  EXPECT_EQ(loaded.ShownPicture(), "btn_set_out");
  EXPECT_EQ(loaded.ToolTipText, "Click to define data area");
  dv::ControlKS2 fresh(form, "hovFresh");
  fresh.ReadProperties({});
  EXPECT_EQ(fresh.ShownPicture(), "hover_out");
  dv::PropertyBag empty;
  fresh.WriteProperties(empty);
  EXPECT_TRUE(empty.empty());
  // A new instance placed in a designer has empty pictures, which count as set.
  fresh.InitProperties();
  fresh.WriteProperties(empty);
  EXPECT_EQ(empty, (dv::PropertyBag{{"PictureOut", ""}, {"PictureOver", ""}}));
}

TEST(Artwork, EveryFigureInBothLooksAndEveryButtonPicture) {
  for (int i = 0; i < 20; ++i)
    for (bool sel : {false, true}) {
      auto im = dv::art::Find(dv::art::FigureName(i, sel));
      ASSERT_TRUE(im) << i;
      EXPECT_NE(dv::art::ToXpm("f", *im).find("/* XPM */"), std::string::npos);
    }
  // The dot, nothing, plus, cross and stroke figures differ; a surround adds ink.
  auto ink = [](int i) {
    int n = 0;
    const auto image = dv::art::Find(dv::art::FigureName(i, false));
    for (const auto& r : image->rows)
      for (char c : r) n += c == '#';
    return n;
  };
  EXPECT_EQ(ink(1), 0);
  EXPECT_GT(ink(6), ink(1));
  EXPECT_GT(ink(18), ink(13));
  for (const char* g : {"ok", "cancel", "set", "file", "color", "style", "text", "globe", "export", "help"})
    for (bool over : {false, true}) EXPECT_TRUE(dv::art::Find(dv::art::ButtonPictureName(g, over))) << g;
  EXPECT_FALSE(dv::art::Find("figure20"));
  EXPECT_FALSE(dv::art::Find("nothing"));
}

}  // namespace
