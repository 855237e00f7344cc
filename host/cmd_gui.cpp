// dorvane-rori gui: the spreadsheet window with no workbook, from which the user opens one and
// picks the "Dorvane Rori" menu.
#include <iostream>

#include "commands.h"
#include "run_windowed.h"

namespace {

int Gui(const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::cerr << "dorvane-rori gui: takes no arguments (dorvane-rori run WORKBOOK opens one)\n";
    return 2;
  }
  if (!host::DisplayAvailable()) {
    std::cout << host::kNoDisplay;
    return 2;
  }
  return host::RunWindowed({});
}

host::RegisterCommand reg({"gui", "  open the spreadsheet window, from which a workbook is opened", Gui});

}  // namespace
