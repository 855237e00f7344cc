// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The start of a run of the main window.
namespace dv {

// Attaches to the running spreadsheet application, loads the settings and shows the main window
// modally; returns when it is closed, or at once when the run cannot start.
void Process();

}  // namespace dv
