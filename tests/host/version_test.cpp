// SPDX-License-Identifier: GPL-3.0-or-later
// The version where the user meets it: in drawings the program creates (a DXF comment, never
// added to a drawing it was given), and in the spreadsheet window's Help menu, whose other item
// opens the user guide through the platform's launcher.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "dv/product.h"
#include "dvp/drawing_app.h"
#include "dvp/files.h"
#include "dvp/workbook_app.h"
#include "dvq/sheet_window.h"
#include "read_file.h"
#include "test_folder.h"

namespace {

using Version = dvtest::FolderTest;

TEST_F(Version, NewDrawingsNameTheProgramAndUsersDrawingsGetNoComment) {
  const std::string comment = std::string("999\r\n") + dv::product::kName + " " + dv::product::kVersion + "\r\n";
  {
    dvp::cad::DrawingApplication app;
    auto drawing = app.OpenDrawing((dir / "new.dxf").string());   // no file yet: a new drawing
    drawing->GetModelSpace()->AddPoint({1, 2, 3});
    drawing->Save();
  }
  const std::string created = dvtest::ReadFile(dir / "new.dxf");
  EXPECT_EQ(created.rfind(comment + "  0\r\nSECTION\r\n", 0), 0u) << created.substr(0, 80);

  // A user's drawing, with or without a comment of another program, keeps its comments as they were.
  for (const std::string& own : {std::string(), std::string("999\r\nmade by hand\r\n")}) {
    SCOPED_TRACE(own);
    const std::string users = own + created.substr(comment.size());
    std::ofstream(dir / "users.dxf", std::ios::binary | std::ios::trunc) << users;
    {
      dvp::cad::DrawingApplication app;
      auto drawing = app.OpenDrawing((dir / "users.dxf").string());
      drawing->GetModelSpace()->AddPoint({4, 5, 6});
      drawing->Save();
    }
    const std::string saved = dvtest::ReadFile(dir / "users.dxf");
    EXPECT_NE(saved, users) << "the point was not saved";
    EXPECT_EQ(saved.rfind(own + "  0\r\nSECTION\r\n", 0), 0u) << saved.substr(0, 80);
    EXPECT_EQ(saved.find(dv::product::kVersion), users.find(dv::product::kVersion));
  }
}

// The launcher of the platform's shell service, recording what it was asked to start.
struct Launcher : dvp::fs::ProcessLauncher {
  std::vector<std::string> started;
  dvp::fs::ProcessId Start(const std::string& cmd, dvp::fs::WindowStyle) override {
    started.push_back(cmd);
    return 7;
  }
  bool IsRunning(dvp::fs::ProcessId) override { return false; }
  void Terminate(dvp::fs::ProcessId) override {}
};

QAction* Item(QMenu* menu, const char* name) {
  for (QAction* a : menu->actions())
    if (a->objectName() == name) return a;
  return nullptr;
}

TEST_F(Version, TheHelpMenuShowsTheVersionAndOpensTheGuide) {
  auto app = std::make_shared<dvp::xl::WorkbookApplication>((dir / "excel").string());
  dvq::SheetWindow window(app, nullptr);
  window.SetCommandBarControls({"&Dorvane Rori"}, [](const std::string&) {});
  auto* help = window.menuBar()->findChild<QMenu*>("helpMenu");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(window.menuBar()->actions().back(), help->menuAction()) << "Help stays last";

  QString about;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      about = box->text();
      box->accept();
    }
  });
  ASSERT_NE(Item(help, "about"), nullptr);
  Item(help, "about")->trigger();
  EXPECT_TRUE(about.contains(QString("Dorvane Rori ") + dv::product::kVersion)) << about.toStdString();
  EXPECT_TRUE(about.contains("GPL-3.0-or-later")) << about.toStdString();

  std::ofstream(dir / "index.html") << "<html></html>";
  ::setenv("DORVANE_GUIDE", (dir / "index.html").c_str(), 1);
  auto launcher = std::make_shared<Launcher>();
  auto previous = dvp::fs::SetProcessLauncher(launcher);
  ASSERT_NE(Item(help, "userGuide"), nullptr);
  Item(help, "userGuide")->trigger();
  dvp::fs::SetProcessLauncher(previous);
  ::unsetenv("DORVANE_GUIDE");
  ASSERT_EQ(launcher->started.size(), 1u);
  EXPECT_EQ(launcher->started[0], "xdg-open \"" + (dir / "index.html").string() + "\"");
}

}  // namespace
