// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori run: stands where the spreadsheet application and its add-in workbook stand. It
// opens the workbook, registers the running applications, creates the add-in's Dorvane object by
// its programmatic identifier and calls RunProcess, with the user's actions from a script.
#include <any>
#include <exception>
#include <functional>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "run_windowed.h"
#include "calc_session.h"
#include "session.h"
#include "spreadsheet_host.h"
#include "com_loader.h"
#include "commands.h"
#include "first_use.h"
#include "import_report.h"
#include "surface_report.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"
#include "user_drawing.h"
#include "user_workbook.h"

namespace {

namespace fs = std::filesystem;


struct RunOptions {
  std::string workbook, drawing, script;
  bool noSpreadsheet = false;
  std::optional<std::string> calc;   // the pipe of a running Calc
};

const std::vector<host::OptionSpec>& Options() {
  static const std::vector<host::OptionSpec> options{
      {"--calc", "PIPE",
       "work on the document open in the LibreOffice Calc listening on PIPE (default dorvane-rori); one is "
       "started when none listens there",
       true},
      {"--drawing", "DRAWING.dxf",
       "the drawing open in the CAD application for the export (a new, empty drawing when the file does not "
       "exist yet); without it the export draws into a new drawing, saved beside the workbook with a script, "
       "or where you choose in the windows"},
      {"--script", "ACTIONS",
       "the user's actions in the windows, one a line, from the file ACTIONS; without it the windows open on "
       "the desktop"},
      {"--no-spreadsheet", "", "run with no spreadsheet application at all (with --script)"},
  };
  return options;
}

bool Parse(const std::vector<std::string>& args, RunOptions& o) {
  host::ParsedArgs parsed;
  if (!host::ParseCommandArgs("run", args, Options(), parsed)) return false;
  for (const auto& [name, value] : parsed.options) {
    if (name == "--drawing") o.drawing = value;
    else if (name == "--script") o.script = value;
    else if (name == "--no-spreadsheet") o.noSpreadsheet = true;
    else if (name == "--calc") o.calc = host::CalcPipe(value);
  }
  if (parsed.operands.size() > 1) {
    std::cerr << "dorvane-rori run: unexpected argument '" << parsed.operands[1] << "' (one WORKBOOK only)"
              << host::HelpHint("run") << "\n";
    return false;
  }
  if (!parsed.operands.empty()) o.workbook = parsed.operands[0];
  if (o.calc && (!o.workbook.empty() || o.noSpreadsheet)) {
    std::cerr << "dorvane-rori run: --calc works on the document open in Calc; it takes no WORKBOOK and no "
                 "--no-spreadsheet\n";
    return false;
  }
  return true;
}

// The user's files are named from the folder the command was started in, whatever the run does
// later: resolved once, before anything else.
void ResolvePaths(RunOptions& o) {
  if (!o.workbook.empty()) o.workbook = fs::absolute(o.workbook).string();
  if (!o.drawing.empty()) o.drawing = dvp::fs::NativePath(o.drawing).string();
  if (!o.script.empty()) o.script = fs::absolute(o.script).string();
}

// Applications the export started itself ("create a new application").
std::vector<std::shared_ptr<dvp::cad::DrawingApplication>>& StartedDrawingApps() {
  static std::vector<std::shared_ptr<dvp::cad::DrawingApplication>> apps;
  return apps;
}

// Runs one save; a failure is reported and does not keep the other saves from running.
bool Saved(const std::function<void()>& save, const char* what) {
  try {
    save();
    return true;
  } catch (const dvp::PlatformError& e) {
    std::cerr << "dorvane-rori run: " << e.description() << " (" << what << " was left as it was)\n";
  } catch (const std::exception& e) {
    std::cerr << "dorvane-rori run: " << e.what() << " (" << what << " was left as it was)\n";
  }
  return false;
}

// Writes back what the run changed; one line each for the user. False when a save failed, or a
// workbook another run has open or changed meanwhile was saved beside it instead.
bool SaveChanges(const std::shared_ptr<dvp::xl::Workbook>& book, host::UserWorkbook& workbook,
                 const std::shared_ptr<dvp::cad::Document>& doc) {
  bool ok = true;
  bool kept = true;
  if (book && !book->Saved()) ok = Saved([&] { kept = workbook.Save(*book, std::cout, std::cerr); }, "the workbook") && ok;
  ok = ok && kept;
  if (doc && !doc->Saved()) ok = Saved([&] {
    doc->Save();
    std::cout << "Saved the drawing " << doc->FullName() << "\n";
  }, "the drawing") && ok;
  for (const auto& app : StartedDrawingApps()) {
    auto d = app->ActiveDocument();
    if (d && !d->Saved())
      std::cout << "The export drew into a new drawing without a file; it was not kept "
                   "(give --drawing DRAWING.dxf to keep the result)\n";
    else if (d && !d->FullName().empty())
      std::cout << "The export's new drawing was saved as " << d->FullName() << "\n";
  }
  StartedDrawingApps().clear();
  return ok;
}

// What the script left over: actions after the window closed (or that no window took), and
// answers that no prompt or dialog asked for.
void ReportUnused(const dvp::ui::ScriptedView& view) {
  if (view.Remaining() > 0) {
    std::cout << "[script] " << view.Remaining() << " action(s) left unused "
              << (view.WindowsShown() > 0 ? "after the window closed" : "because no window opened") << "\n";
  }
  for (const auto& answer : view.UnusedAnswers())
    std::cout << "[script] " << answer << " was left unused: no prompt or dialog asked for it\n";
}

int Run(const std::vector<std::string>& args) {
  RunOptions o;
  if (!Parse(args, o)) return 2;
  ResolvePaths(o);
  if (o.script.empty()) {
    // Without a script the user works in the windows.
    if (!host::DisplayAvailable()) {
      std::cout << host::kNoDisplay;
      return 2;
    }
    if (o.noSpreadsheet) {
      std::cerr << "dorvane-rori run: --no-spreadsheet goes with --script\n";
      return 2;
    }
    host::PrepareOnFirstUse("run");
    return host::RunWindowed({o.workbook, o.drawing, o.calc});
  }
  host::PrepareOnFirstUse("run");
  auto view = dvp::ui::ScriptedView::FromFile(std::cout, o.script);
  // Paths answered to the file dialog may be Windows paths of the per-user root.
  view->SetPathResolver([](const std::string& p) { return dvp::fs::NativePath(p); });

  host::Session session;
  std::shared_ptr<dvp::xl::Workbook> book;
  host::UserWorkbook workbook;
  host::CalcDetach calc;   // a Calc document stays open there with its changes, unsaved
  if (o.calc) {
    calc.app = host::AttachCalc(*o.calc, dvp::fs::UserRoot(), true, "run", std::cout, std::cerr);
    if (calc.app) host::WatchSpreadsheet(*view, calc.app);
  } else if (!o.noSpreadsheet) {
    auto excel = host::StartSpreadsheet(dvp::fs::UserRoot());
    if (!o.workbook.empty()) {
      workbook.Opened(o.workbook);
      book = excel->OpenWorkbook(o.workbook);
    }
    host::RegisterSpreadsheet(excel);
    host::WatchSpreadsheet(*view, excel);
  } else if (!o.workbook.empty()) {
    std::cerr << "dorvane-rori run: --no-spreadsheet opens no workbook; " << o.workbook << " is left alone\n";
  }

  // The drawing is checked before the window opens: an export must be able to keep its result.
  std::shared_ptr<dvp::cad::Document> doc;
  dvp::fs::DocumentLock drawingLock;
  if (!o.drawing.empty()) {
    auto cad = std::make_shared<dvp::cad::DrawingApplication>();
    doc = host::OpenUserDrawing(*cad, "run", o.drawing, drawingLock, std::cerr);
    if (!doc) return 1;
    dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(std::shared_ptr<dvp::cad::Application>(cad)));
  }
  dvp::RegisterClassFactory(dvp::cad::kApplicationClassId, [] {
    // The export found no CAD application with a drawing: it starts one, as it would start
    // the CAD program, and saves its drawing beside the workbook when it finishes.
    std::cout << "[cad] no drawing is open (no --drawing given): the export draws into a new drawing "
                 "and saves it beside the workbook\n";
    auto app = dvp::cad::CreateDrawingApplication();
    StartedDrawingApps().push_back(app);
    return std::any(std::shared_ptr<dvp::cad::Application>(app));
  });

  session.previousView = dvp::ui::SetView(view);
  session.viewSet = true;

  std::shared_ptr<dvp::Dispatch> dorvane = host::CreateAddin("run", std::cerr);
  if (!dorvane) return 1;
  int status = host::CallMethod(*dorvane, "RunProcess", std::cout) ? 0 : 1;
  host::PrintImportReport(std::cout);
  host::PrintDataAreaReport(std::cout);
  host::PrintSurfaceReport(std::cout);
  dorvane.reset();
  if (!SaveChanges(book, workbook, doc)) status = 1;
  ReportUnused(*view);
  if (view->Errors() > 0) {
    std::cerr << "dorvane-rori run: the script had " << view->Errors() << " error(s)\n";
    status = 1;
  }
  return status;
}

const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {"[WORKBOOK] [--drawing DRAWING.dxf] [--script ACTIONS] [--no-spreadsheet]",
       "--calc [PIPE] [--drawing DRAWING.dxf] [--script ACTIONS]"},
      "open the add-in's main window over a workbook, or over the document open in Calc",
      "Does what the spreadsheet application does when a user picks \"Dorvane Rori\" in its menu: the add-in's "
      "main window opens over the workbook, in the spreadsheet window, or follows the user's actions from a "
      "script (every window, message and answer is printed, one line each).\n\n"
      "When the window has closed, a workbook the run changed is saved (a .csv source as an .xlsx beside it) "
      "and the drawing is written back. The exit status is 1 when the script had errors or the add-in failed.",
      {{"WORKBOOK", "the .xlsx or .csv workbook that becomes the active workbook; without it no workbook is "
                    "open"}},
      Options(),
      {"dorvane-rori run survey.xlsx --drawing site.dxf --script actions.txt"}};
  return help;
}

host::RegisterCommand reg({"run", Help(), Run});

}  // namespace
