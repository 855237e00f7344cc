// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the spreadsheet window: the bundled survey with its data columns picked while the
// range prompt is up, and the About box of its Help menu.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTimer>

#include <memory>

#include "dvp/workbook_app.h"
#include "dvq/qt_view.h"
#include "dvq/sheet_window.h"
#include "sheet/range_prompt.h"
#include "tools/screenshots.h"

namespace shots {

void Sheet(dvq::QtView& view, const QString& workbook) {
  auto app = std::make_shared<dvp::xl::WorkbookApplication>(QDir::tempPath().toStdString());
  dvq::SheetWindow window(app, &view);
  // The menu the product's installation adds to the spreadsheet's menu bar.
  window.SetCommandBarControls({"&Dorvane Rori"}, [](const std::string&) {});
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
      const QRect at(QPoint(picture.width() - over.width() - 40, 120), over.size());
      p.drawImage(at.topLeft(), over);
      p.setPen(QColor(120, 120, 120));
      p.drawRect(at.adjusted(0, 0, -1, -1));
    }
    SavePicture(picture, "spreadsheet-window.png");
    if (prompt) prompt->reject();
  });
  view.InputRange("Select the columns (or area) containing the X Y Z coordinates (the Z coordinates cells can be "
                  "blank)\r\nAny column to the left/right of these 3 columns is assumed to contain point IDs/descriptions",
                  "Data area");

  if (auto* about = window.findChild<QAction*>(QStringLiteral("about")))
    WhileOpen([] { return QApplication::activeModalWidget(); }, [about] { about->trigger(); },
              [](QWidget* box) { SaveWindow(box, "about-box.png"); });
}

}  // namespace shots
