// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fixture for the export's tests: a per-test root with an installation folder, a recording view,
// the fake CAD application registered as the running one, and a fake triangulation program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FakeCad.h"
#include "exchange_files.h"
#include "quiet_view.h"
#include "read_file.h"
#include "test_folder.h"
#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dvp/files.h"
#include "dvp/forms.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "export/ACADMod.h"
#include "export/Triangulation.h"

namespace fake {

// Records message boxes and repainted step texts; answers message boxes with queued answers.
class RecordingView : public dvtest::QuietView {
 public:
  struct Message { std::string text; int buttons; std::string title; };
  std::vector<Message> messages;
  std::vector<std::string> steps;       // Label1 texts as repainted
  std::vector<double> progress;         // progress bar values as set
  std::vector<int> answers;             // answers for the next message boxes (default OK)
  int modeless = 0, closed = 0;

  int MsgBox(const std::string& p, int b, const std::string& t) override {
    messages.push_back({p, b, t});
    if (!answers.empty()) { int a = answers.front(); answers.erase(answers.begin()); return a; }
    return dvp::ui::vbOK;
  }
  void ShowModal(dvp::ui::Form& f) override { f.MarkShown(false); }
  void ShowModeless(dvp::ui::Form& f) override { ++modeless; f.MarkShown(true); }
  void Closed(dvp::ui::Form& f) override { ++closed; f.MarkShown(false); }
  void Repaint(dvp::ui::Control& c) override {
    if (c.Kind() == "Label") steps.push_back(c.Caption);
    if (auto* bar = dynamic_cast<dvp::ui::ProgressBar*>(&c)) progress.push_back(bar->Value());
  }
};

class ExportTest : public ::testing::Test {
 protected:
  std::filesystem::path root, install;
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::shared_ptr<CadState> cad = std::make_shared<CadState>();
  std::shared_ptr<dvp::ui::View> oldView;

  void SetUp() override {
    root = dvtest::FreshTestFolder("dv-export-");
    setenv("DORVANE_HOME", root.c_str(), 1);
    dv::InstallFolder = "c:\\program files\\Dorvane";
    install = dvp::fs::NativePath(dv::InstallFolder);
    std::filesystem::create_directories(install);
    oldView = dvp::ui::SetView(view);
    dvp::RegisterActiveObject(dvp::cad::kApplicationProgId,
                              std::shared_ptr<dvp::cad::Application>(std::make_shared<Application>(cad)));
    dv::AddNewLayer = true; dv::Delaunay = "001"; dv::LayerColor = 65535; dv::PDMode = 0; dv::PDSurround = 0;
    dv::PDSize = "1.0"; dv::TxtInsert = "1.0"; dv::TxtOption = "0000"; dv::NumDecimals = 2;
    dv::AutoScale = "1.00"; dv::Connect = false;
    dv::TerrainSurface = false; dv::MaxEdge = ""; dv::BreaklineCodes = ""; dv::ContourInterval = "";
    dv::MajorEvery = 5; dv::Datum = ""; dv::LandXmlFile = ""; dv::TinFaces = "polyface";
    dv::ClearPointTable();
    dv::ShrinkTriangles();
    dv::EngineTimeBase = std::chrono::seconds(20);
    dv::IdleTimeLimit = std::chrono::seconds(20);
  }
  void TearDown() override {
    dvp::RevokeActiveObject(dvp::cad::kApplicationProgId);
    dvp::RevokeClassFactory(dvp::cad::kApplicationClassId);
    dvp::ui::SetView(oldView);
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(root);
  }

  void SetPoints(const std::vector<dv::PointRecord>& pts) {
    dv::Points.assign(1, {});
    dv::Points.insert(dv::Points.end(), pts.begin(), pts.end());
    dv::PointCount = static_cast<std::int32_t>(pts.size());
  }
  // A triangulation program that keeps a copy of its input and answers with `result`, then
  // writes the marker (unless `marker` is false), after `delay` seconds. It runs in the run's
  // own exchange folder in the installation folder, and keeps the copy in the installation folder.
  void FakeEngine(const std::string& result, bool marker = true, double delay = 0) {
    std::ofstream r(install / "canned-result", std::ios::binary);
    r << result;
    r.close();
    // One process from start to end, so that stopping it leaves nothing running behind it. Written
    // beside and renamed into place: a previous stand-in may still be ending, and a program file
    // that is running cannot be opened for writing.
    std::ofstream s(install / "dorvane.exe.new");
    s << "#!/usr/bin/python3\nimport shutil, time\n";
    if (delay > 0) s << "time.sleep(" << delay << ")\n";
    s << "shutil.copy('datadvn', '../input-seen')\nshutil.copy('../canned-result', 'resdvn')\n";
    if (marker) s << "open('finished', 'w', newline='').write('\\r\\n')\n";
    s.close();
    std::filesystem::permissions(install / "dorvane.exe.new", std::filesystem::perms::owner_all);
    std::filesystem::rename(install / "dorvane.exe.new", install / "dorvane.exe");
  }
  std::string InputSeen() const { return dvtest::ReadFile(install / "input-seen"); }
  // No exchange file is left in the installation folder or in the runs' exchange folders there.
  bool ExchangeFilesGone() const { return dvtest::NoExchangeFilesIn(install); }
  std::vector<const Recorded*> Entities(const std::string& kind) {
    std::vector<const Recorded*> out;
    for (const auto& e : cad->entities) if (e.kind == kind) out.push_back(&e);
    return out;
  }
  bool Called(const std::string& call) {
    return std::find(cad->calls.begin(), cad->calls.end(), call) != cad->calls.end();
  }
  std::vector<std::string> MessageTexts() {
    std::vector<std::string> out;
    for (const auto& m : view->messages) out.push_back(m.text);
    return out;
  }
};

}  // namespace fake
