// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The run without a script: the spreadsheet window on the desktop, with the add-in's menu, its
// forms and dialogs in the windowed view.
#include <optional>
#include <string>

namespace host {

struct WindowedRun {
  // Both as the command resolved them from the folder it was started in.
  std::string workbook;   // opened at the start, with the add-in's main window over it; may be empty
  std::string drawing;    // the drawing the CAD application has open; may be empty
  // The pipe of a running Calc whose document the add-in works on instead of a workbook file:
  // no spreadsheet window then, the add-in's main window stands over Calc's.
  std::optional<std::string> calcPipe;
};

// Whether windows can be shown: a display (DISPLAY, WAYLAND_DISPLAY) or a Qt platform chosen
// with QT_QPA_PLATFORM (such as offscreen).
bool DisplayAvailable();
// What a windowed command says when there is no display.
inline constexpr const char* kNoDisplay =
    "No display for the windows (DISPLAY is not set). Give the user's actions in a file with "
    "--script ACTIONS, or export in one command with 'dorvane-rori export' (see 'dorvane-rori run --help').\n";

// Runs the spreadsheet window until the user quits it; the exit status.
int RunWindowed(const WindowedRun& run);

}  // namespace host
