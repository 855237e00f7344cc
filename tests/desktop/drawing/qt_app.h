// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One QApplication for a test program, on the offscreen platform (no display needed).
#include <QApplication>
#include <cstdlib>

namespace dvtest {

inline QApplication& QtApp() {
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "dv-drawing-tests";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  return *app;
}

}  // namespace dvtest
