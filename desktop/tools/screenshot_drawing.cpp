// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the drawing window keeping the drawing of an export: a copy of the given drawing,
// changed as an export changes it and not saved yet (the unsaved bar, the status line), its File
// menu, and the question the window asks before it closes.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "drawing/drawing_window.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "tools/screenshots.h"

namespace shots {

void Drawing(const QString& drawing) {
  // The copy lies in a folder of its own, named as a user's drawing; the user's file is only read.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/survey-XXXXXX"));
  const QString copy = folder.path() + QStringLiteral("/survey.dxf");
  if (!folder.isValid() || !QFile::copy(drawing, copy)) {
    std::fprintf(stderr, "cannot copy %s into a folder of its own\n", qPrintable(drawing));
    return;
  }
  dvp::cad::DrawingApplication app;
  std::shared_ptr<dvp::cad::Document> doc;
  try {
    doc = app.OpenDrawing(copy.toStdString());
    // An export sets the point style first: from here on the drawing has unsaved changes.
    doc->SetVariable("PDMODE", doc->GetVariable("PDMODE"));
  } catch (const dvp::PlatformError& e) {
    std::fprintf(stderr, "%s\n", e.description().c_str());
    return;
  }
  dvq::drawing::DrawingWindow window(std::make_shared<dvq::drawing::Scene>(), QString());
  window.resize(1100, 760);
  window.Keep(doc);
  window.show();
  QApplication::processEvents();
  SaveWindow(&window, "drawing-window-unsaved.png");

  QMenu* file = window.menuBar()->findChild<QMenu*>();
  for (QMenu* m : window.menuBar()->findChildren<QMenu*>())
    if (m->title().remove(QLatin1Char('&')) == QLatin1String("File")) file = m;
  if (file) {
    const QRect item = window.menuBar()->actionGeometry(file->menuAction());
    WhileOpen([] { return QApplication::activePopupWidget(); },
              [&] { file->exec(window.menuBar()->mapToGlobal(item.bottomLeft())); },
              [&](QWidget* menu) {
                // The menu and the bars around it; the rest of the window is in the picture above.
                const QImage all = WithPopup(&window, menu);
                SavePicture(all.copy(0, 0, std::min(all.width(), 560), std::min(all.height(), 180)),
                            "drawing-file-menu.png");
              });
  }

  WhileOpen([] { return QApplication::activeModalWidget(); }, [&] { window.ConfirmClose(); },
            [](QWidget* box) { SaveWindow(box, "drawing-save-question.png"); });
  window.Keep(nullptr);   // nothing left to ask about when the window goes
}

}  // namespace shots
