// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt application of the desktop suites: on the offscreen platform unless the caller chose
// another, so the suites need no display. Also the leak checker's list of leaks that are Qt's
// and its libraries' own (font configuration and the platform plugin keep caches for the life
// of the process), so that the sanitized build reports only ours.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <cstdlib>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libfreetype\n"
         "leak:libglib\n";
}

namespace {

class QtApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = new QApplication(argc_, argv_);
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete app_;
    app_ = nullptr;
  }

 private:
  int argc_ = 1;
  char name_[16] = "dv-desktop-test";
  char* argv_[2] = {name_, nullptr};
  QApplication* app_ = nullptr;
};

[[maybe_unused]] const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace
