// SPDX-License-Identifier: GPL-3.0-or-later
// dv-calc-screenshot OUTFILE [WORKBOOK]: a picture of the add-in's windows over a document open
// in Calc, as "dorvane-rori run --calc" shows them: the main window, and the range prompt whose
// address follows the columns selected in Calc. A headless Calc of its own (private profile,
// stopped at the end) holds the workbook (the bundled survey by default) read-only.
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QDialog>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/MainMod.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvcalc/calc_app.h"
#include "dvcalc/soffice.h"
#include "dvp/error.h"
#include "dvp/ui.h"
#include "dvq/app_range_source.h"
#include "dvq/logo.h"
#include "dvq/qt_view.h"

namespace {

namespace fs = std::filesystem;

QWidget* PromptWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String("RangePrompt")) return w;
  return nullptr;
}

// What the prompt shows once it follows the selection made in Calc (waits a few seconds at most).
QString Follow(QWidget* prompt, const QString& address) {
  auto* box = prompt->findChild<QLineEdit*>(QStringLiteral("address"));
  for (int i = 0; i < 100 && box->text() != address; ++i) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    ::usleep(50000);
  }
  return box->text();
}

// The prompt as it followed Calc, and the main window once the add-in read the data area.
bool Picture(const QImage& prompt, const QString& selected, const QImage& main, const QString& area,
             const QString& path) {
  const int gap = 24, caption = 40;
  QImage picture(main.width() + prompt.width() + 3 * gap, std::max(main.height(), prompt.height()) + caption + 2 * gap,
                 QImage::Format_RGB32);
  picture.fill(QColor(236, 236, 236));
  QPainter p(&picture);
  const QPoint left(gap, gap + caption), right(2 * gap + prompt.width(), gap + caption);
  p.drawImage(left, prompt);
  p.drawImage(right, main);
  p.setPen(QColor(120, 120, 120));
  p.drawRect(QRect(left, prompt.size()).adjusted(0, 0, -1, -1));
  p.drawRect(QRect(right, main.size()).adjusted(0, 0, -1, -1));
  p.setPen(QColor(40, 40, 40));
  p.drawText(QRect(left.x(), gap, prompt.width(), caption - 8), Qt::AlignLeft | Qt::AlignBottom,
             QStringLiteral("1. Columns %1 selected in Calc: the prompt follows").arg(selected));
  p.drawText(QRect(right.x(), gap, main.width(), caption - 8), Qt::AlignLeft | Qt::AlignBottom,
             QStringLiteral("2. OK: the add-in read %1 from Calc").arg(area));
  p.end();
  return picture.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dv-calc-screenshot OUTFILE [WORKBOOK]\n");
    return 2;
  }
  const fs::path out = fs::absolute(argv[1]);
  const fs::path workbook = fs::absolute(argc > 2 ? argv[2] : DV_SOURCE_DIR "/samples/survey.xlsx");
  const std::string pipe = "dv-calc-shot-" + std::to_string(::getpid());
  const fs::path dir = fs::temp_directory_path() / pipe;
  fs::create_directories(dir);

  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(dvq::Logo(64))));
  int status = 1;
  pid_t calc = 0;
  try {
    calc = dvcalc::StartCalc({pipe, (dir / "profile").string(), true, true});
    auto excel = dvcalc::CalcApplication::Connect(pipe, dir.string());
    auto book = excel->LoadDocument(workbook.string(), true, true);
    dv::ExcelApp = excel;

    auto view = std::make_shared<dvq::QtView>();
    dvq::AppRangeSource source(excel);
    view->SetRangeSource(&source);
    dvp::ui::SetView(view);
    dv::frmMain main;
    main.txtScale.SetText("1.00");
    main.chkLayers.SetValue(1);
    main.mnuAll.Checked = true;
    main.Label5.Caption = "all faces";
    main.ShowModeless();
    // While the add-in's prompt is up, the user selects columns B to D in Calc, then OK.
    QImage promptPicture;
    QString followed;
    QTimer::singleShot(100, [&] {
      QWidget* prompt = PromptWindow();
      if (!prompt) return;
      book->ActiveSheet()->ParseAddress("$B:$D")->Activate();
      followed = Follow(prompt, QStringLiteral("B:D"));
      promptPicture = prompt->grab().toImage();
      if (followed == QStringLiteral("B:D"))
        static_cast<QDialog*>(prompt)->accept();
      else
        prompt->close();
    });
    main.hovSet_Click();
    view->SyncAll();   // the window shows what the handler set, as after a click
    QApplication::processEvents();
    if (followed != QStringLiteral("B:D") || !dv::DataArea) {
      std::fprintf(stderr, "dv-calc-screenshot: the prompt showed '%s' and the add-in read no data area\n",
                   qPrintable(followed));
    } else if (Picture(promptPicture, followed, view->WindowOf(main)->grab().toImage(),
                       QString::fromStdString(dv::DataArea->Address()), QString::fromStdString(out.string()))) {
      std::printf("%s\n", out.c_str());
      status = 0;
    }
    main.Unload();
    dv::ClearPointTable();
    dvp::ui::SetView(nullptr);
    dv::ExcelApp.reset();
    excel->CloseDocument(book);
    excel->Disconnect();
  } catch (const dvp::PlatformError& e) {
    std::fprintf(stderr, "dv-calc-screenshot: %s\n", e.description().c_str());
  }
  if (calc > 0) dvcalc::StopCalc(calc);
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}
