// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-in for the current view, linked only while dvplatform lacks its own.
#include <memory>

#include "test_support/answer_view.h"

namespace dvp::ui {

namespace {
std::shared_ptr<View>& Current() {
  static std::shared_ptr<View> v = std::make_shared<dvtest::AnswerView>();
  return v;
}
}  // namespace

View& CurrentView() { return *Current(); }

std::shared_ptr<View> SetView(std::shared_ptr<View> view) {
  std::shared_ptr<View> old = Current();
  Current() = std::move(view);
  return old;
}

}  // namespace dvp::ui
