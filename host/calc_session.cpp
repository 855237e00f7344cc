// SPDX-License-Identifier: GPL-3.0-or-later
// Attaching the host to a running Calc.
#include "calc_session.h"

#include <any>
#include <cstdlib>
#include <string_view>

#include "dvcalc/soffice.h"
#include "dvp/error.h"
#include "dvp/objects.h"
#include "spreadsheet_host.h"

namespace host {

static_assert(std::string_view(kDefaultCalcPipe) == dvcalc::kDefaultPipe);

std::shared_ptr<dvcalc::CalcApplication> AttachCalc(const std::string& pipe, const std::filesystem::path& root,
                                                    bool start, const std::string& command, std::ostream& out,
                                                    std::ostream& err) {
  const std::filesystem::path folder = root / "excel";
  std::filesystem::create_directories(folder);
  std::string why;
  std::shared_ptr<dvcalc::CalcApplication> calc;
  try {
    calc = dvcalc::CalcApplication::Connect(pipe, folder.string());
  } catch (const dvp::PlatformError& e) {
    why = e.description();
  }
  if (!calc && start) {
    try {
      const char* display = std::getenv("DISPLAY");
      const bool headless = !display || !*display;
      pid_t pid = dvcalc::StartCalc({pipe, "", headless, false});
      calc = dvcalc::CalcApplication::Connect(pipe, folder.string());
      if (pid > 0)
        out << "Started Calc (process " << pid << (headless ? ", headless" : "") << ") listening on pipe '" << pipe
            << "'\n";
      // A Calc that shows nothing yet gets an empty spreadsheet, as when the user starts it.
      if (!calc->ActiveWorkbook()) calc->LoadDocument("", headless);
    } catch (const dvp::PlatformError& e) {
      why = e.description();
      calc.reset();
    }
  }
  if (!calc) {
    err << "dorvane-rori " << command << ": no Calc answers on pipe '" << pipe << "' (" << why
        << "); start Calc listening there with: soffice --calc --accept=\"pipe,name=" << pipe << ";urp;\"\n";
    RegisterSpreadsheet(StartSpreadsheet(root));
    return nullptr;
  }
  // The run keeps to the document in front now: selections the user makes in another document
  // while it runs are not taken, nor is it exported into another document's drawing.
  try {
    if (auto book = calc->ActiveWorkbook()) calc->KeepTo(book);
  } catch (const dvp::PlatformError&) {
  }
  dvp::RegisterActiveObject(kExcelProgId, std::any(std::shared_ptr<dvp::xl::Application>(calc)));
  return calc;
}

}  // namespace host
