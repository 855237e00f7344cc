// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The pictures of dv-screenshots, made from the real windows: each routine opens its windows as
// a user would meet them, saves what they show into the output folder and closes them again.
#include <QImage>
#include <QString>

#include <functional>

class QWidget;

namespace dvq {
class QtView;
}

namespace shots {

// The folder the pictures go to.
void SetOutputFolder(const QString& folder);
// Saves `picture` as OUTDIR/NAME and prints the path (a failure is said on the error output).
void SavePicture(const QImage& picture, const char* name);
// Saves what `window` shows, after the pending events ran.
void SaveWindow(QWidget* window, const char* name);
// `window` with a pop-up (a menu, a dialog opened over it) drawn where it stands on the screen,
// on a canvas as large as both; the pop-up gets a thin frame as the window system draws one.
QImage WithPopup(QWidget* window, QWidget* popup);
// Runs `take` on the modal window or pop-up that `opens` brings up (`opens` returns when it has
// closed), then closes that window as Cancel or Escape would. `find` names the window to wait
// for; false when it never came.
bool WhileOpen(const std::function<QWidget*()>& find, const std::function<void()>& opens,
               const std::function<void(QWidget*)>& take);

// The add-in's forms and the dialogs they open: main window, point style, point text, progress,
// message box, file and colour dialogs, the face-mode menu.
void Forms(dvq::QtView& view, const QString& pointFolder);
// The spreadsheet window with its menus and the range prompt, and its About box.
void Sheet(dvq::QtView& view, const QString& workbook);
// The drawing window keeping a drawing with unsaved changes: its File menu, and the question
// before it closes.
void Drawing(const QString& drawing);

}  // namespace shots
