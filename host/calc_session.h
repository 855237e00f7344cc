// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The host over a running LibreOffice Calc (`run --calc`, `export --calc`): attaching to the Calc
// that listens on a pipe, starting one when asked, and registering it as the running spreadsheet
// application for the add-in.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "calc_pipe.h"
#include "dvcalc/calc_app.h"

namespace host {


// Attaches to the Calc listening on `pipe` and registers it as the running spreadsheet
// application (its own folder is <root>/excel, as for workbook files). With `start`, a Calc is
// started listening there when none answers (headless when there is no display). The run keeps
// to the document that is active then (CalcApplication::KeepTo). When no Calc
// can be reached, one line on `err` names the pipe and says how to start Calc listening, and a
// spreadsheet application without workbooks is registered instead, so that the add-in says
// "No active worksheet"; the result is then null.
std::shared_ptr<dvcalc::CalcApplication> AttachCalc(const std::string& pipe, const std::filesystem::path& root,
                                                    bool start, const std::string& command, std::ostream& out,
                                                    std::ostream& err);

// Ends the connection when the command is done (the documents stay open in Calc, unsaved).
struct CalcDetach {
  std::shared_ptr<dvcalc::CalcApplication> app;
  ~CalcDetach() {
    if (app) app->Disconnect();
  }
};

}  // namespace host
