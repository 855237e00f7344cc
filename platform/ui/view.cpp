// SPDX-License-Identifier: GPL-3.0-or-later
// The current view and the system-named calls that go through it.
#include <iostream>

#include "dvp/ui.h"

namespace dvp::ui {

namespace {
// Never destroyed: forms that live in static storage may still talk to the view while the
// program ends.
std::shared_ptr<View>& Slot() {
  static auto* slot = new std::shared_ptr<View>();
  return *slot;
}
std::shared_ptr<View> DefaultView() {
  return std::make_shared<ScriptedView>(std::cout, std::vector<std::string>{});
}
}  // namespace

View& CurrentView() {
  auto& slot = Slot();
  if (!slot) slot = DefaultView();
  return *slot;
}

std::shared_ptr<View> SetView(std::shared_ptr<View> view) {
  auto& slot = Slot();
  std::shared_ptr<View> previous = std::move(slot);
  slot = view ? std::move(view) : DefaultView();
  return previous;
}

int MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  return CurrentView().MsgBox(prompt, buttons, title);
}
bool GetOpenFileNameA(OpenFileName& ofn) { return CurrentView().GetOpenFileName(ofn); }
bool GetSaveFileNameA(OpenFileName& ofn) { return CurrentView().GetSaveFileName(ofn); }
bool ChooseColorA(ChooseColorRecord& cc) { return CurrentView().ChooseColor(cc); }
void DoEvents() { CurrentView().DoEvents(); }

bool GetCursorPos(Point* p) {
  if (!p) return false;
  *p = CurrentView().CursorPos();
  return true;
}

bool ScreenToClient(const Control& c, Point* p) {
  if (!p) return false;
  *p = CurrentView().ScreenToClient(c, *p);
  return true;
}

}  // namespace dvp::ui
