// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's actions in the add-in's windows that an export request stands for, as a script for
// the scripted view: options set through the main window and the two option dialogs (as a user
// would set them, so they are saved as settings), the data area, and the Export button.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"

namespace host {

struct ExportRequest {
  std::string input;                       // .xlsx, .csv, .txt or .prn
  std::optional<std::string> calc;         // instead of INPUT: the pipe of a running Calc
  std::string drawing;                     // the DXF to write
  std::string range;                       // data area address; empty: found in the sheet
  std::optional<std::string> tin;          // all | boundary | none | terrain
  std::optional<std::string> labels;       // comma list of ids, coords, z, desc, or none
  std::optional<int> decimals;             // 0..9 (what the decimals box accepts)
  std::optional<std::string> scale;        // digits and one "."
  std::optional<bool> connect, layers;
  std::optional<std::string> color;        // RRGGBB
  std::optional<int> style;                // point figure 0..19: column + 5 * row of the dialog
  std::optional<std::string> size, displacement;
  // The terrain surface's options, as typed into the Surface dialog; "" clears one ("none").
  std::optional<std::string> maxEdge, breaklines, interval, majorEvery, datum, landxml;
  std::optional<std::string> faces;        // polyface | 3dface
  bool TerrainOptionsGiven() const {
    return maxEdge || breaklines || interval || majorEvery || datum || landxml || faces;
  }
};

// The settings the windows start from (the check boxes toggle on a click).
struct StartSettings {
  bool addNewLayer = true;
  bool connect = false;
  std::string txtOption = "0000";
  bool terrain = false;                    // the terrain surface is the saved choice
  std::string tinFaces = "polyface";
};

// The command's options, as --help lists them and the parser takes them.
const std::vector<OptionSpec>& ExportOptions();

// Parses the command's arguments; false with `error` set when they are not usable.
bool ParseExportArgs(const std::vector<std::string>& args, ExportRequest& r, std::string& error);

// True for a text file of points (.txt, .prn), imported through the text import.
bool IsTextInput(const std::string& path);

// The label flags ("1101") of a LIST; false with `error` when the list has an unknown word or
// asks for coordinates and Z alone together.
bool LabelFlags(const std::string& list, std::string& flags, std::string& error);

// The script lines. `dataArea` is the range address for a worksheet, or the file for the text
// import (then `textImport` is true).
std::vector<std::string> ExportScript(const ExportRequest& r, const StartSettings& start,
                                      const std::string& dataArea, bool textImport);

}  // namespace host
