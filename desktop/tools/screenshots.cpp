// dv-screenshots OUTDIR [WORKBOOK]: pictures of the real windows for the README. The add-in's
// forms are shown by the windowed view as in a run; the spreadsheet window shows the workbook
// (the bundled survey by default) with a data area picked while the range prompt is up.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "data/frmMain.h"
#include "dialogs/frmStyle.h"
#include "dialogs/frmSurface.h"
#include "dialogs/frmText.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"
#include "dvq/logo.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "export/frmMessage.h"
#include "sheet/range_prompt.h"

namespace {

QString g_out;

void Save(QWidget* w, const char* name) {
  QApplication::processEvents();
  const QString path = g_out + QLatin1Char('/') + QLatin1String(name);
  if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  else std::printf("%s\n", qPrintable(path));
}

void Forms(dvq::QtView& view) {
  dv::frmMain main;
  main.txtScale.SetText("1.00");
  main.chkLayers.SetValue(1);
  main.mnuAll.Checked = true;
  main.Label5.Caption = "all faces";
  main.Label3.Caption = main.Label3.ToolTipText = "$A$2:$E$3001";
  main.Label7.Caption = "3000 data points\r\nPoint IDs/descriptions at columns: A/E";
  main.ShowModeless();
  Save(view.WindowOf(main), "main-window.png");
  main.Unload();

  dv::frmStyle style;
  style.Picture1_Click(7);
  style.ShowModeless();
  Save(view.WindowOf(style), "point-style.png");
  style.Unload();

  dv::frmText text;
  text.chkCoords[0]->SetValue(1);
  text.chkCoords[2]->SetValue(1);
  text.chkCoords[3]->SetValue(1);
  text.ShowModeless();
  Save(view.WindowOf(text), "point-text.png");
  text.Unload();

  dv::frmSurface surface;
  surface.txtMaxEdge.SetText("40");
  surface.txtBreaklines.SetText("kerb, ditch");
  surface.txtInterval.SetText("1");
  surface.txtMajor.SetText("5");
  surface.txtDatum.SetText("230");
  surface.txtLandXml.SetText("C:\\Survey\\site.xml");
  surface.ShowModeless();
  Save(view.WindowOf(surface), "surface-dialog.png");
  surface.Unload();

  dv::frmMessage& progress = dv::MessageForm();
  progress.ShowModeless();
  progress.SetStep("Drawing points ...");
  progress.StartProgress();
  progress.ProgressBar1.SetValue(40);
  Save(view.WindowOf(progress), "progress-window.png");
  dv::UnloadMessageForm();

  QMessageBox box(QMessageBox::Information, QStringLiteral("Dorvane"), QStringLiteral("Unspecified data area"),
                  QMessageBox::Ok);
  box.show();
  Save(&box, "message-box.png");
}

void Sheet(dvq::QtView& view, const QString& workbook) {
  auto app = std::make_shared<dvp::xl::WorkbookApplication>(QDir::tempPath().toStdString());
  dvq::SheetWindow window(app, &view);
  window.resize(900, 560);
  window.show();
  if (!window.OpenWorkbook(workbook)) return;
  window.ShowSheet(0);
  // The range prompt over the sheet while the data columns are picked.
  QTimer::singleShot(50, [&] {
    auto* prompt = window.findChild<dvq::RangePrompt*>();
    window.SelectBlock(1, 2, dvp::xl::kMaxRows, 4);
    QApplication::processEvents();
    QImage picture = window.grab().toImage();
    if (prompt) {
      QPainter p(&picture);
      const QImage over = prompt->grab().toImage();
      p.drawImage(QPoint(picture.width() - over.width() - 40, 120), over);
      p.setPen(QColor(120, 120, 120));
      p.drawRect(QRect(QPoint(picture.width() - over.width() - 40, 120), over.size()).adjusted(0, 0, -1, -1));
    }
    const QString path = g_out + QStringLiteral("/spreadsheet-window.png");
    if (picture.save(path)) std::printf("%s\n", qPrintable(path));
    if (prompt) prompt->reject();
  });
  view.InputRange("Select the columns (or area) containing the X Y Z coordinates (the Z coordinates cells can be "
                  "blank)\r\nAny column to the left/right of these 3 columns is assumed to contain point IDs/descriptions",
                  "Data area");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dv-screenshots OUTDIR [WORKBOOK]\n");
    return 2;
  }
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(dvq::Logo(64))));
  g_out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(g_out);
  auto view = std::make_shared<dvq::QtView>();
  dvp::ui::SetView(view);
  Forms(*view);
  Sheet(*view, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(DV_SOURCE_DIR "/samples/survey.xlsx"));
  dvp::ui::SetView(nullptr);
  return 0;
}
