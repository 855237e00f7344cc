// SPDX-License-Identifier: GPL-3.0-or-later
// dv-screenshots OUTDIR [WORKBOOK] [--points FOLDER]: pictures of the real windows for the README
// and the user guide. The add-in's forms and the dialogs they open are shown by the windowed view
// as in a run (the file dialog in FOLDER); the spreadsheet window shows the workbook (the bundled
// survey by default) with a data area picked while the range prompt is up.
// dv-screenshots OUTDIR --drawing DRAWING.dxf: pictures of the drawing window keeping a copy of
// DRAWING.dxf with unsaved changes.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>

#include "dvp/ui.h"
#include "dvq/logo.h"
#include "dvq/qt_view.h"
#include "tools/screenshots.h"

int main(int argc, char** argv) {
  QString workbook = QStringLiteral(DV_SOURCE_DIR "/samples/survey.xlsx"), points, drawing;
  if (argc < 2) {
    std::fprintf(stderr, "usage: dv-screenshots OUTDIR [WORKBOOK] [--points FOLDER]\n"
                         "       dv-screenshots OUTDIR --drawing DRAWING.dxf\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const bool valued = i + 1 < argc;
    if (std::strcmp(argv[i], "--drawing") == 0 && valued) drawing = QString::fromLocal8Bit(argv[++i]);
    else if (std::strcmp(argv[i], "--points") == 0 && valued) points = QString::fromLocal8Bit(argv[++i]);
    else workbook = QString::fromLocal8Bit(argv[i]);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dorvane Rori"));
  QApplication::setStyle(QStringLiteral("Fusion"));
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(dvq::Logo(64))));
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  shots::SetOutputFolder(out);
  if (!drawing.isEmpty()) {
    shots::Drawing(drawing);
    return 0;
  }
  auto view = std::make_shared<dvq::QtView>();
  view->ShowColorOn("hovColor", [] { return std::optional<std::int32_t>(0x00AAFF); });   // orange layers
  dvp::ui::SetView(view);
  shots::Forms(*view, points.isEmpty() ? QFileInfo(workbook).absolutePath() : points);
  shots::Sheet(*view, workbook);
  dvp::ui::SetView(nullptr);
  return 0;
}
