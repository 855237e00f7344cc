// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system dialogs of the windowed view: message boxes, the open-file dialog and the colour
// dialog, each filled from the caller's record as the add-in gives it.
#include <QString>
#include <QStringList>

#include <string>

#include "dvp/ui.h"

class QWidget;
class QWindow;

namespace dvq {

// Another program's window that dialogs without a parent of ours stand over (see
// QtView::SetOwnerWindow); null for none.
void SetDialogOwner(QWindow* owner);
// Makes a window that has no parent widget transient for that owner, so the window manager keeps
// it above the other program's window. Call before the window is shown.
void OwnTopLevel(QWidget* window);

// A message box with the caller's title, text, icon, buttons and default button (the vb
// constants); returns the vb answer code of the button pressed (Escape or closing the box: the
// Cancel button, else the default button).
int MessageBox(QWidget* parent, const std::string& prompt, int buttons, const std::string& title);

// The open-file dialog: the caller's title, initial folder (`folder` when the caller names none),
// filter pairs and flags. False on cancel, and for a path longer than the caller's buffer takes
// (nMaxFile - 1 characters), which is refused with a message.
bool OpenFileDialog(QWidget* parent, dvp::ui::OpenFileName& ofn, const std::string& folder = {});
// The same for a file to save: the dialog starts at the caller's file name and asks before an
// existing file is replaced.
bool SaveFileDialog(QWidget* parent, dvp::ui::OpenFileName& ofn, const std::string& folder = {});
// Qt name filters of a filter text: NUL-separated pairs of description and ';'-separated
// patterns, ended by an extra NUL ("Text Files (*.prn; *.txt)\0*.prn;*.txt\0\0" gives
// "Text Files (*.prn *.txt)").
QStringList NameFilters(const std::string& filter);

// The colour dialog, starting at the caller's colour (CC_RGBINIT; a COLORREF, red in the low
// byte); with CC_PREVENTFULLOPEN only the basic and custom colour wells show. False on cancel.
bool ColorDialog(QWidget* parent, dvp::ui::ChooseColorRecord& cc);

}  // namespace dvq
