// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes with the vb buttons, icons, default button and answer codes; the owner of
// dialogs that stand over another program's window.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

#include <vector>

#include "dialogs/dialogs.h"
#include "view/control_widgets.h"

namespace dvq {

namespace {

// Pairs a Qt button with the vb answer code that MessageBox returns when it is pressed.
struct Choice {
  QMessageBox::StandardButton button;
  int answer;
};

// The low three bits choose the button set. vbOKOnly, and any value not listed, give a single OK.
std::vector<Choice> ChoicesOf(int buttons) {
  using dvp::ui::vbAbort, dvp::ui::vbCancel, dvp::ui::vbIgnore, dvp::ui::vbNo, dvp::ui::vbOK,
      dvp::ui::vbRetry, dvp::ui::vbYes;
  switch (buttons & 7) {
    case dvp::ui::vbOKCancel: return {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}};
    case dvp::ui::vbAbortRetryIgnore:
      return {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}};
    case dvp::ui::vbYesNoCancel:
      return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}};
    case dvp::ui::vbYesNo: return {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}};
    case dvp::ui::vbRetryCancel: return {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}};
    default: return {{QMessageBox::Ok, vbOK}};
  }
}

// Bits 4 to 6 choose the icon; any other value there shows none.
QMessageBox::Icon IconOf(int buttons) {
  switch (buttons & 0x70) {
    case dvp::ui::vbCritical: return QMessageBox::Critical;
    case dvp::ui::vbQuestion: return QMessageBox::Question;
    case dvp::ui::vbExclamation: return QMessageBox::Warning;
    case dvp::ui::vbInformation: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

// Shared by SetDialogOwner and OwnTopLevel. QPointer turns null when the owner window is
// destroyed, so a vanished owner is simply ignored.
QPointer<QWindow>& DialogOwner() {
  static QPointer<QWindow> owner;
  return owner;
}

}  // namespace

void SetDialogOwner(QWindow* owner) { DialogOwner() = owner; }

void OwnTopLevel(QWidget* window) {
  QWindow* owner = DialogOwner();
  // A window with a parent widget already stays over that parent, so it gets no owner.
  if (!owner || window->parentWidget()) return;
  window->winId();   // the window system's window, so that its owner can be set before it shows
  if (QWindow* handle = window->windowHandle()) handle->setTransientParent(owner);
}

int MessageBox(QWidget* parent, const std::string& prompt, int buttons, const std::string& title) {
  QMessageBox box(parent);
  if (!parent) OwnTopLevel(&box);
  box.setObjectName(QStringLiteral("MsgBox"));
  box.setWindowTitle(ToQt(title));
  box.setText(ToQt(prompt));
  box.setTextFormat(Qt::PlainText);
  box.setIcon(IconOf(buttons));
  const std::vector<Choice> choices = ChoicesOf(buttons);
  std::vector<QAbstractButton*> made;
  for (const Choice& c : choices) made.push_back(box.addButton(c.button));
  // Bits 8 and 9 give the default button's index: 0x100 means the second button. vbYesNo with
  // 0x200 asks for a third button and falls back to the first.
  std::size_t chosen = static_cast<std::size_t>((buttons >> 8) & 3);
  if (chosen >= choices.size()) chosen = 0;   // a default beyond the buttons: the first
  box.setDefaultButton(static_cast<QPushButton*>(made[chosen]));
  std::size_t escape = chosen;
  // Escape goes to the Cancel button when there is one. A one-button box escapes to that button;
  // otherwise the default button takes Escape.
  for (std::size_t i = 0; i < choices.size(); ++i)
    if (choices[i].answer == dvp::ui::vbCancel || choices.size() == 1) escape = i;
  box.setEscapeButton(made[escape]);
  box.exec();
  // The answer is that of the button clicked, found by its position in `made`, which matches
  // `choices`.
  for (std::size_t i = 0; i < made.size(); ++i)
    if (box.clickedButton() == made[i]) return choices[i].answer;
  // No button was clicked (for example, the box was closed), so the answer is that of the Escape
  // button.
  return choices[escape].answer;
}

}  // namespace dvq
