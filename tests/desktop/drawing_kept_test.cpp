// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing window as the place a drawing is kept: the title and status line say whether and
// where it is saved, File > Save (Ctrl+S) writes it, a save the file refuses leaves it unsaved
// with a message naming the file, and opening another drawing over unsaved changes asks first.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <filesystem>
#include <fstream>

#include "drawing/drawing_window.h"
#include "dvp/drawing_app.h"

namespace {

namespace fs = std::filesystem;

// Answers the next message box with `press`; its text goes to `text`.
void Answer(const char* press, std::string* text) {
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, qApp, [timer, press, text] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    *text = box->text().toStdString();
    for (QAbstractButton* b : box->buttons())
      if (b->text().remove('&') == QLatin1String(press)) QTimer::singleShot(0, b, [b] { b->click(); });
  });
  timer->start(10);
}

class DrawingKept : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("dv-kept-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    doc = app.OpenDrawing((dir / "site.dxf").string());   // no file yet: a new drawing bound to it
    doc->GetModelSpace()->AddPoint({1, 2, 3});
    window = std::make_unique<dvq::drawing::DrawingWindow>(std::make_shared<dvq::drawing::Scene>(), "");
    window->Keep(doc);
    window->show();
  }
  void TearDown() override {
    if (window) window->Keep(nullptr);   // nothing to ask about when it goes
    window.reset();
    fs::remove_all(dir);
  }
  std::string Title() const { return window->windowTitle().toStdString(); }

  fs::path dir;
  dvp::cad::DrawingApplication app;
  std::shared_ptr<dvp::cad::Document> doc;
  std::unique_ptr<dvq::drawing::DrawingWindow> window;
};

TEST_F(DrawingKept, SaveWritesTheFileAndTheWindowSaysSo) {
  EXPECT_EQ(Title(), "site.dxf[*] - Dorvane Rori");
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_EQ(window->fileStatus().toStdString(), "Unsaved changes to " + (dir / "site.dxf").string());
  auto* save = window->findChild<QAction*>("save");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->shortcut(), QKeySequence("Ctrl+S"));
  save->trigger();
  EXPECT_TRUE(fs::exists(dir / "site.dxf"));
  EXPECT_FALSE(window->isWindowModified());
  EXPECT_FALSE(window->findChild<QWidget*>("unsavedBar")->isVisible());
  EXPECT_EQ(window->fileStatus().toStdString(), "Saved the drawing " + (dir / "site.dxf").string());
}

TEST_F(DrawingKept, ASaveOfAReadOnlyFileKeepsTheChangesAndSaysWhy) {
  ASSERT_TRUE(window->Save());
  doc->GetModelSpace()->AddPoint({4, 5, 6});
  window->Keep(doc);
  ::chmod((dir / "site.dxf").c_str(), 0444);
  std::string message;
  Answer("OK", &message);
  EXPECT_FALSE(window->Save());
  EXPECT_NE(message.find("read-only"), std::string::npos) << message;
  EXPECT_NE(message.find((dir / "site.dxf").string()), std::string::npos) << message;
  EXPECT_TRUE(window->isWindowModified());
}

TEST_F(DrawingKept, OpeningAnotherDrawingOverUnsavedChangesAsksFirst) {
  std::ofstream(dir / "other.dxf") << "  0\nEOF\n";
  bool opened = false;
  window->SetOpenHandler([&](const std::string& path) {
    opened = true;
    return app.OpenDrawing(path);
  });
  window->SetStartFolder([this] { return QString::fromStdString(dir.string()); });
  // The file dialog answers other.dxf, the question Cancel: the kept drawing stays.
  auto* pick = new QTimer(qApp);
  QObject::connect(pick, &QTimer::timeout, qApp, [pick, this] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog || qobject_cast<QMessageBox*>(dialog)) return;
    pick->stop();
    pick->deleteLater();
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString((dir / "other.dxf").string()));
    QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
  });
  pick->start(10);
  std::string question;
  QTimer::singleShot(0, [&] { Answer("Cancel", &question); });
  window->findChild<QAction*>("open")->trigger();
  EXPECT_EQ(question, "Do you want to save the changes you made to 'site.dxf'?");
  EXPECT_FALSE(opened);
  EXPECT_EQ(window->Kept(), doc);
}

}  // namespace
