// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes, the open-file dialog and the colour dialog of the windowed view, answered by
// the test as a user would answer them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>

#include "dialogs/dialogs.h"
#include "dvq/qt_view.h"

namespace {

namespace fs = std::filesystem;
using namespace dvp::ui;

// Runs `answer` on the dialog of type T as soon as it is up.
template <class T>
void WhenUp(std::function<void(T&)> answer) {
  // The timer is parented to qApp so that it outlives this call. It polls every 10 ms from inside
  // whatever modal loop the code under test runs, until the active modal widget is a T.
  auto* timer = new QTimer(qApp);
  // The timer and `answer` are captured by value because WhenUp returns before the dialog opens,
  // and a reference to its parameter would dangle.
  QObject::connect(timer, &QTimer::timeout, qApp, [timer, answer] {
    if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
      // The timer is stopped before answering so each WhenUp answers exactly one dialog. A dialog
      // that opens from inside `answer`, such as the refusal or replace box, needs its own nested
      // WhenUp.
      timer->stop();
      timer->deleteLater();
      answer(*d);
    }
  });
  timer->start(10);
}

// The button flags passed to MessageBox, the button text to press (mnemonic '&' removed), the code
// MessageBox must return, and the icon and default-button text expected.
struct BoxCase {
  int buttons;
  const char* press;          // button text, or "Escape"
  int answer;
  QMessageBox::Icon icon;
  const char* defaultButton;
};

TEST(MessageBoxes, ButtonsIconsDefaultsAndAnswers) {
  // Escape rejects the box. That yields vbOK for an OK-only box and vbCancel where Cancel exists.
  // The Retry/Cancel row asks for a third default button that does not exist and expects Retry to
  // stay the default.
  const BoxCase cases[] = {
      {vbOKOnly | vbInformation, "OK", vbOK, QMessageBox::Information, "OK"},
      {vbOKOnly | vbExclamation, "Escape", vbOK, QMessageBox::Warning, "OK"},
      {vbYesNoCancel | vbQuestion | vbDefaultButton2, "Yes", vbYes, QMessageBox::Question, "No"},
      {vbYesNoCancel | vbQuestion | vbDefaultButton3, "Escape", vbCancel, QMessageBox::Question, "Cancel"},
      {vbYesNo | vbCritical, "No", vbNo, QMessageBox::Critical, "Yes"},
      {vbOKCancel, "Cancel", vbCancel, QMessageBox::NoIcon, "OK"},
      {vbRetryCancel | vbDefaultButton3, "Retry", vbRetry, QMessageBox::NoIcon, "Retry"},   // no third button
      {vbAbortRetryIgnore | vbDefaultButton2, "Ignore", vbIgnore, QMessageBox::NoIcon, "Retry"},
  };
  for (const BoxCase& c : cases) {
    std::string title, text, defaultText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    WhenUp<QMessageBox>([&](QMessageBox& box) {
      title = box.windowTitle().toStdString();
      text = box.text().toStdString();
      icon = box.icon();
      // '&' is stripped because Qt button texts may carry mnemonic markers. defaultButton() is
      // used unchecked, so every case here expects a default.
      defaultText = box.defaultButton()->text().remove('&').toStdString();
      if (std::string(c.press) == "Escape") {
        box.reject();
        return;
      }
      // Clicking the button whose text matches closes the box. If no text matches, nothing is
      // clicked.
      for (QAbstractButton* b : box.buttons())
        if (b->text().remove('&') == QLatin1String(c.press)) b->click();
    });
    // The text is given with "\r\n" and is expected back with "\n" alone.
    const int answer = dvq::MessageBox(nullptr, "First line\r\nsecond line", c.buttons, "Dorvane");
    EXPECT_EQ(answer, c.answer) << c.buttons << " " << c.press;
    EXPECT_EQ(title, "Dorvane");
    EXPECT_EQ(text, "First line\nsecond line");
    EXPECT_EQ(icon, c.icon) << c.buttons;
    EXPECT_EQ(defaultText, c.defaultButton) << c.buttons;
  }
}

TEST(OpenFileDialog, CallersRecordInThePathOutAndTooLongRefused) {
  const fs::path folder = fs::temp_directory_path() / ("dv-filedialog-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "points.txt") << "P1 1 2 3\n";
  // 240 characters plus the folder and ".txt" make a path longer than 255, which the second pick
  // below must be refused for.
  const std::string longName(300, 'x');
  std::ofstream(folder / (longName.substr(0, 240) + ".txt")) << "P1 1 2 3\n";

  OpenFileName ofn;
  // The filter is NUL-separated description/pattern pairs ending in a double NUL. The explicit
  // length keeps the embedded NULs, which the const char* constructor would cut at the first.
  ofn.lpstrFilter = std::string("Text Files (*.prn; *.txt; *.csv)\0*.prn;*.txt;*.csv\0All Files (*.*)\0*.*\0\0", 72);
  // After a pick, the buffer holds the path padded with NULs to 257 characters, one more than this
  // size.
  ofn.nMaxFile = 256;
  ofn.lpstrInitialDir = folder.string();
  ofn.lpstrTitle = "Specify Input File";
  ofn.Flags = 0x20180C;

  std::string title, directory;
  QStringList filters;
  bool existingOnly = false;
  WhenUp<QFileDialog>([&](QFileDialog& d) {
    title = d.windowTitle().toStdString();
    directory = d.directory().absolutePath().toStdString();
    filters = d.nameFilters();
    existingOnly = d.fileMode() == QFileDialog::ExistingFile;
    // Setting the full path in the name field and accepting stands in for a user choosing the
    // file.
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString((folder / "points.txt").string()));
    static_cast<QDialog&>(d).accept();
  });
  ASSERT_TRUE(dvq::OpenFileDialog(nullptr, ofn));
  EXPECT_EQ(title, "Specify Input File");
  EXPECT_EQ(directory, folder.string());
  EXPECT_EQ(filters, (QStringList{"Text Files (*.prn *.txt *.csv)", "All Files (*.*)"}));
  EXPECT_TRUE(existingOnly);
  // The buffer: the path, then NULs up to one more than the size given.
  const std::string chosen = (folder / "points.txt").string();
  EXPECT_EQ(ofn.lpstrFile.size(), 257u);
  // Only the text before the first NUL is the path; the rest is padding.
  EXPECT_EQ(ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0')), chosen);

  // A path longer than 255 characters is refused with a message, and the dialog reports cancel.
  std::string refusal;
  WhenUp<QFileDialog>([&](QFileDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString((folder / (longName.substr(0, 240) + ".txt")).string()));
    // The refusal box opens from inside the file dialog's accept, so its watcher must be armed
    // before accept is called.
    WhenUp<QMessageBox>([&](QMessageBox& box) {
      refusal = box.text().toStdString();
      box.accept();
    });
    static_cast<QDialog&>(d).accept();
  });
  EXPECT_FALSE(dvq::OpenFileDialog(nullptr, ofn));
  EXPECT_NE(refusal.find("longer than this dialog takes (255 characters)"), std::string::npos) << refusal;

  // A plain reject is also reported as false.
  WhenUp<QFileDialog>([](QFileDialog& d) { d.reject(); });
  EXPECT_FALSE(dvq::OpenFileDialog(nullptr, ofn));
  fs::remove_all(folder);
}

TEST(SaveFileDialog, TakesANewFileAndAsksBeforeReplacingOne) {
  const fs::path folder = fs::temp_directory_path() / ("dv-savedialog-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  std::ofstream(folder / "old.xml") << "<x/>";
  OpenFileName ofn;
  ofn.lpstrTitle = "Save LandXML";
  ofn.lpstrFilter = std::string("LandXML files (*.xml)\0*.xml\0\0", 30);
  ofn.nMaxFile = 256;
  // The record starts with site.xml, padded with NULs to 257 characters. The dialog is expected to
  // open in that file's folder.
  ofn.lpstrFile = (folder / "site.xml").string() + std::string(257 - (folder / "site.xml").string().size(), '\0');
  bool saving = false;
  std::string title, directory;
  WhenUp<QFileDialog>([&](QFileDialog& d) {
    saving = d.acceptMode() == QFileDialog::AcceptSave;
    title = d.windowTitle().toStdString();
    directory = d.directory().absolutePath().toStdString();
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString((folder / "new.xml").string()));
    static_cast<QDialog&>(d).accept();
  });
  ASSERT_TRUE(dvq::SaveFileDialog(nullptr, ofn));
  EXPECT_TRUE(saving);
  EXPECT_EQ(title, "Save LandXML");
  EXPECT_EQ(directory, folder.string());   // where the file named in the record lies
  EXPECT_EQ(ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0')), (folder / "new.xml").string());

  // An existing file is replaced only when the user says so.
  std::string asked;
  WhenUp<QFileDialog>([&](QFileDialog& d) {
    d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString((folder / "old.xml").string()));
    WhenUp<QMessageBox>([&](QMessageBox& box) {
      asked = box.text().toStdString();
      // Pressing Yes when the box offers it, and accepting it otherwise, confirms the replacement
      // either way.
      box.button(QMessageBox::Yes) ? box.button(QMessageBox::Yes)->click() : box.accept();
    });
    static_cast<QDialog&>(d).accept();
  });
  ASSERT_TRUE(dvq::SaveFileDialog(nullptr, ofn));
  EXPECT_NE(asked.find("old.xml"), std::string::npos) << asked;
  EXPECT_EQ(ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0')), (folder / "old.xml").string());
  fs::remove_all(folder);
}

TEST(ColorDialog, StartsAtTheCallersColourAndReturnsTheChosenOne) {
  // The loop runs once with CC_PREVENTFULLOPEN and once without; that flag decides whether the
  // custom-colour picker is visible.
  for (const bool closed : {true, false}) {
    ChooseColorRecord cc;
    cc.rgbResult = 0x0080FF;   // red FF, green 80, blue 00
    cc.Flags = CC_RGBINIT | (closed ? CC_PREVENTFULLOPEN : 0);
    QColor initial;
    bool pickerShown = true;
    WhenUp<QColorDialog>([&](QColorDialog& d) {
      initial = d.currentColor();
      pickerShown = false;
      // The picker is found by a class name ending in QColorPicker. If no such widget exists,
      // pickerShown stays false.
      for (QWidget* w : d.findChildren<QWidget*>())
        if (QString(w->metaObject()->className()).endsWith("QColorPicker")) pickerShown = w->isVisible();
      d.setCurrentColor(QColor(0x11, 0x22, 0x33));
      d.accept();
    });
    ASSERT_TRUE(dvq::ColorDialog(nullptr, cc));
    EXPECT_EQ(initial, QColor(0xFF, 0x80, 0x00));
    EXPECT_EQ(pickerShown, !closed) << "the custom-colour part is " << (closed ? "closed" : "open");
    // The result is packed the same way as the input: 0x11 + 256*0x22 + 65536*0x33 = 0x332211,
    // with red in the low byte.
    EXPECT_EQ(cc.rgbResult, 0x11 + 256 * 0x22 + 65536 * 0x33);
  }
  ChooseColorRecord cc;
  cc.rgbResult = 42;
  // A rejected dialog returns false and leaves the caller's value of 42 untouched.
  WhenUp<QColorDialog>([](QColorDialog& d) { d.reject(); });
  EXPECT_FALSE(dvq::ColorDialog(nullptr, cc));
  EXPECT_EQ(cc.rgbResult, 42);
}

// As the cases show, each pair becomes the description's text before its parentheses, then the
// patterns in parentheses with ';' turned into spaces. A description with no pattern, or an empty
// string, gives no filters.
TEST(OpenFileDialog, NameFiltersFromFilterPairs) {
  EXPECT_EQ(dvq::NameFilters(std::string("Text Files (*.prn; *.txt; *.csv)\0*.prn;*.txt;*.csv\0\0", 52)),
            QStringList{"Text Files (*.prn *.txt *.csv)"});
  EXPECT_EQ(dvq::NameFilters(std::string("Points\0*.txt\0All\0*\0\0", 20)), (QStringList{"Points (*.txt)", "All (*)"}));
  EXPECT_TRUE(dvq::NameFilters("").isEmpty());
  EXPECT_TRUE(dvq::NameFilters(std::string("Lonely description\0\0", 20)).isEmpty());
}

}  // namespace
