// SPDX-License-Identifier: GPL-3.0-or-later
// Saving pictures, pop-ups drawn over their window, and waiting for a modal window to take its
// picture.
#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTimer>

#include <cstdio>

#include "tools/screenshots.h"

namespace shots {

namespace {
// The folder lives in a function-local static, so every picture routine reads the one value that
// SetOutputFolder sets.
QString& Folder() {
  static QString folder;
  return folder;
}
}  // namespace

void SetOutputFolder(const QString& folder) { Folder() = folder; }

void SavePicture(const QImage& picture, const char* name) {
  const QString path = Folder() + QLatin1Char('/') + QLatin1String(name);
  if (!picture.save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  else std::printf("%s\n", qPrintable(path));
}

void SaveWindow(QWidget* window, const char* name) {
  // Pending events run first, so a window just shown or changed has painted before it is grabbed.
  QApplication::processEvents();
  SavePicture(window->grab().toImage(), name);
}

QImage WithPopup(QWidget* window, QWidget* popup) {
  QApplication::processEvents();
  // Both rectangles are in global screen coordinates, and their union sizes the canvas. For
  // example, a 400x300 window at (100,100) and a 200x100 pop-up at (450,150) give a 550x300
  // canvas, with the pop-up drawn at (350,50).
  const QRect under(window->mapToGlobal(QPoint(0, 0)), window->size());
  const QRect over(popup->mapToGlobal(QPoint(0, 0)), popup->size());
  const QRect all = under.united(over);
  QImage canvas(all.size(), QImage::Format_RGB32);
  canvas.fill(QColor(255, 255, 255));
  QPainter p(&canvas);
  p.drawImage(under.topLeft() - all.topLeft(), window->grab().toImage());
  const QRect at(over.topLeft() - all.topLeft(), over.size());
  p.drawImage(at.topLeft(), popup->grab().toImage());
  p.setPen(QColor(120, 120, 120));
  // The frame is shrunk by one pixel so that it lies on the pop-up's own edge pixels.
  p.drawRect(at.adjusted(0, 0, -1, -1));
  return canvas;
}

bool WhileOpen(const std::function<QWidget*()>& find, const std::function<void()>& opens,
               const std::function<void(QWidget*)>& take) {
  bool found = false;
  int tries = 0;
  // `opens` runs its own event loop (a menu's exec or a modal dialog), so this timer, started
  // before it, polls from inside that loop every 20 ms.
  auto* timer = new QTimer(qApp);
  QObject::connect(timer, &QTimer::timeout, qApp, [&, timer] {
    QWidget* w = find();
    if (!w || !w->isVisible()) {
      // 250 tries at 20 ms each make the five seconds.
      if (++tries < 250) return;   // five seconds
      // Something else came up: it is closed, so that the caller goes on.
      timer->stop();
      if (QWidget* other = QApplication::activePopupWidget()) other->close();
      else if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
      return;
    }
    timer->stop();
    found = true;
    QApplication::processEvents();
    take(w);
    // Closing the window ends the loop inside `opens`, which then returns; a dialog is rejected as
    // Cancel would.
    if (auto* dialog = qobject_cast<QDialog*>(w)) dialog->reject();
    else w->close();
  });
  timer->start(20);
  opens();
  // The timer's lambda captures locals by reference, so it must not fire after this function
  // returns, even when nothing was found.
  timer->stop();
  timer->deleteLater();
  return found;
}

}  // namespace shots
