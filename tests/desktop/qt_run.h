// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The add-in's main window run in the windowed view over the spreadsheet window, with a user at
// the mouse and keyboard (UiDriver), on Qt's offscreen platform.
#include <QApplication>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "RunHarness.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "ui_driver.h"

namespace dvtest {

inline const char* const kSettings[] = {"AddNewLayer", "Delaunay", "LayerColor", "PDMode",      "PDSurround", "PDSize",
                                 "TxtInsert",   "TxtOption", "NumDecimals", "AutoScale", "Connect",
                                 "TerrainSurface", "MaxEdge", "BreaklineCodes", "ContourInterval", "MajorEvery",
                                 "Datum", "LandXmlFile", "TinFaces"};

// Runs `body` from the event loop once the loop is up (inside whatever modal loop is running).
inline void Soon(std::function<void()> body) { QTimer::singleShot(20, qApp, std::move(body)); }

class QtRun : public RunTest {
 protected:
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dvtest::RunTest::TearDown();
  }

  // Runs the main window in the windowed view over the spreadsheet window, with a user who
  // follows `lines`; the view stays for the test to look at until the next run.
  void RunQt(const std::vector<std::string>& lines) {
    view = std::make_shared<dvq::QtView>();
    window = std::make_unique<dvq::SheetWindow>(excel, view.get());
    window->show();
    dvtest::UiDriver driver(*view, lines, window.get());
    dvp::ui::SetView(view);
    driver.Start();
    dv::Process();
    dvp::ui::SetView(nullptr);
    problems = driver.Problems();
    probes = driver.Probes();
  }

  std::map<std::string, std::string> Saved() {
    std::map<std::string, std::string> s;
    for (const char* name : kSettings) s[name] = dvtest::Stored(name);
    return s;
  }

  // Back to the state of a fresh run: no settings stored, no main window, no points.
  void Reset() {
    counter = std::make_shared<dvtest::CountingBackend>();
    dvp::reg::SetBackend(counter);
    dvtest::CreateKey(dvp::reg::HKEY_CURRENT_USER, dv::kOptionsKey);
    dv::ReleaseMainForm();
    dv::ClearPointTable();
    window.reset();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::shared_ptr<dvq::QtView> view;
  std::unique_ptr<dvq::SheetWindow> window;
  std::vector<std::string> problems;
  std::map<std::string, std::string> probes;
};

}  // namespace dvtest
