// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori gui: the spreadsheet window with no workbook, from which the user opens one and
// picks the "Dorvane Rori" menu.
#include <iostream>

#include "commands.h"
#include "first_use.h"
#include "run_windowed.h"

namespace {

// Any option or operand is refused with status 2, and so is a missing display (the notice goes to
// standard output). The per-user root is prepared only after these checks pass, so a refused call
// changes nothing. RunWindowed then gets an empty request: no workbook, no drawing and no Calc
// pipe.
int Gui(const std::vector<std::string>& args) {
  host::ParsedArgs parsed;
  if (!host::ParseCommandArgs("gui", args, {}, parsed)) return 2;
  if (!parsed.operands.empty()) {
    std::cerr << "dorvane-rori gui: takes no arguments (dorvane-rori run WORKBOOK opens one)\n";
    return 2;
  }
  if (!host::DisplayAvailable()) {
    std::cout << host::kNoDisplay;
    return 2;
  }
  host::PrepareOnFirstUse("gui");
  return host::RunWindowed({});
}

const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {""},
      "open the spreadsheet window, from which a workbook is opened",
      "The spreadsheet window stands where the spreadsheet application stands: open an .xlsx or .csv workbook "
      "with File > Open workbook, then pick \"Dorvane Rori\" in the menu bar to open the add-in's main window "
      "over it. The desktop entry \"Dorvane Rori\" starts this command.",
      {},
      {},
      {"dorvane-rori gui"}};
  return help;
}

host::RegisterCommand reg({"gui", Help(), Gui});

}  // namespace
