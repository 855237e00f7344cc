// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A small form for driving the scripted view: a label, a filtered text box, a second text box,
// a check box, a pop-up menu, a hover-style button with its polling timer, and buttons that
// raise a message box, open a nested dialog or close the form. Every event is logged.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dvp/forms.h"
#include "dvp/ui.h"

namespace dvtest {

using namespace dvp::ui;

// A button that behaves like a picture button polling the pointer: the click moves the pointer
// over it (hover on, timer on), presses and releases; the timer switches hover off once the
// pointer has left.
class HoverButton : public Control {
 public:
  HoverButton(Form& owner, std::string name, int left, std::vector<std::string>& log)
      : Control(owner, std::move(name), "HoverButton"),
        timer_(owner, Name() + ".Timer1", 1),
        log_(log) {
    Left = left;
    Top = 3000;
    Width = 900;
    Height = 450;
    timer_.Enabled = false;
    timer_.Tick = [this] {
      if (PointerOver()) return;
      hover = false;
      timer_.Enabled = false;
      log_.push_back(Name() + " out");
    };
  }
  bool PointerOver() const {
    Point p;
    GetCursorPos(&p);
    ScreenToClient(*this, &p);
    return p.x >= 0 && p.x <= Width / 15 && p.y >= 0 && p.y <= Height / 15;
  }
  void UserClick() override {
    if (!Enabled || !Visible) return;
    if (PointerOver() && !hover) {   // pointer moves over it
      hover = true;
      timer_.Enabled = true;
      log_.push_back(Name() + " over");
    }
    if (hover && PointerOver() && Click) Click();   // left button released over it
  }
  bool hover = false;

 private:
  Timer timer_;
  std::vector<std::string>& log_;
};

class TestDialog : public Form {
 public:
  explicit TestDialog(std::vector<std::string>& events) : Form("dlgTest", "Test Dialog"), log(events) {
    hovOK.Click = [this] {
      log.push_back("dlg ok " + txtValue.Text());
      Unload();
    };
  }
  std::vector<std::string>& log;
  TextBox txtValue{*this, "txtValue", "7"};
  HoverButton hovOK{*this, "hovOK", 300, log};
};

class TestForm : public Form {
 public:
  TestForm() : Form("frmTest", "Test Form") {
    txtScale.ToolTipText = "Scale up or down all coordinates";
    txtScale.KeyPress = [this](int& k) {
      if (k == '.' && txtScale.Text().find('.') == std::string::npos) return;
      if ((k >= '0' && k <= '9') || k == kKeyBackspace || k == kKeyTab || k == kKeyEnter) return;
      k = 0;
    };
    txtScale.Change = [this] { log.push_back("change " + txtScale.Text()); };
    txtScale.GotFocus = [this] { log.push_back("got txtScale"); };
    txtScale.LostFocus = [this] { log.push_back("lost txtScale"); };
    chkConnect.Click = [this] { log.push_back("chk " + std::to_string(chkConnect.Value())); };
    chkConnect.GotFocus = [this] { log.push_back("got chkConnect"); };
    txtLocked.KeyPress = [](int& k) { k = 0; };   // takes no key at all, not even Tab
    menu3DOpt.Items = {&mnuAll, &mnuBound};
    mnuAll.Checked = true;
    mnuAll.Click = [this] { log.push_back("mnuAll"); };
    mnuBound.Click = [this] { log.push_back("mnuBound"); };
    hovGlobe.Click = [this] { ShowPopup(menu3DOpt); };
    hovAsk.Click = [this] {
      const int a = MsgBox("Save changes?", vbYesNoCancel + vbQuestion, "Dorvane");
      log.push_back("answer " + std::to_string(a));
    };
    hovDialog.Click = [this] {
      TestDialog dlg(log);
      dlg.ShowModal();
      log.push_back("dialog closed");
    };
    hovCancel.Click = [this] { Unload(); };
  }
  std::vector<std::string> log;
  Label Label7{*this, "Label7", "250 data points\r\nIDs in column A"};
  TextBox txtScale{*this, "txtScale", "1.00"};
  CheckBox chkConnect{*this, "chkConnect", "Connect points"};
  TextBox txtLocked{*this, "txtLocked", ""};
  PopupMenu menu3DOpt{*this, "menu3DOpt"};
  MenuItem mnuAll{*this, "mnuAll", "all faces"};
  MenuItem mnuBound{*this, "mnuBound", "boundary faces"};
  HoverButton hovGlobe{*this, "hovGlobe", 300, log};
  HoverButton hovAsk{*this, "hovAsk", 1500, log};
  HoverButton hovDialog{*this, "hovDialog", 2700, log};
  HoverButton hovCancel{*this, "hovCancel", 3900, log};
};

// Installs a scripted view on a string stream for the life of the object.
struct ScriptRun {
  explicit ScriptRun(std::vector<std::string> lines)
      : view(std::make_shared<ScriptedView>(out, std::move(lines))), previous(SetView(view)) {}
  ~ScriptRun() { SetView(previous); }
  std::ostringstream out;
  std::shared_ptr<ScriptedView> view;
  std::shared_ptr<View> previous;
};

}  // namespace dvtest
