// dorvane-rori run: stands where the spreadsheet application and its add-in workbook stand. It
// opens the workbook, registers the running applications, creates the add-in's Dorvane object by
// its programmatic identifier and calls RunProcess, with the user's actions from a script.
#include <any>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc_session.h"
#include "session.h"
#include "spreadsheet_host.h"
#include "com_loader.h"
#include "commands.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"

namespace {

namespace fs = std::filesystem;


struct RunOptions {
  std::string workbook, drawing, script;
  bool noSpreadsheet = false;
  std::optional<std::string> calc;   // the pipe of a running Calc
};

bool Parse(const std::vector<std::string>& args, RunOptions& o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--drawing" || a == "--script") && i + 1 < args.size()) {
      (a == "--drawing" ? o.drawing : o.script) = args[++i];
    } else if (a == "--no-spreadsheet") {
      o.noSpreadsheet = true;
    } else if (a == "--calc") {
      o.calc = host::CalcPipeArgument(args, i);
    } else if (!a.empty() && a[0] != '-' && o.workbook.empty()) {
      o.workbook = a;
    } else {
      std::cerr << "dorvane-rori run: unexpected argument '" << a << "'\n";
      return false;
    }
  }
  if (o.calc && (!o.workbook.empty() || o.noSpreadsheet)) {
    std::cerr << "dorvane-rori run: --calc works on the document open in Calc; it takes no WORKBOOK and no "
                 "--no-spreadsheet\n";
    return false;
  }
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Applications the export started itself ("create a new application").
std::vector<std::shared_ptr<dvp::cad::DrawingApplication>>& StartedDrawingApps() {
  static std::vector<std::shared_ptr<dvp::cad::DrawingApplication>> apps;
  return apps;
}

// Writes back what the run changed; one line each for the user.
void SaveChanges(const std::shared_ptr<dvp::xl::Workbook>& book, const RunOptions& o,
                 const std::shared_ptr<dvp::cad::Document>& doc) {
  if (book && !book->Saved()) {
    fs::path source = fs::absolute(o.workbook);
    if (Lower(source.extension().string()) == ".csv") {
      fs::path target = source;
      target.replace_extension(".xlsx");
      book->SaveAs(target.string());
      std::cout << "Saved the workbook as " << target.string()
                << " (a .csv file keeps only one sheet; the source is unchanged)\n";
    } else {
      book->Save();
      std::cout << "Saved the workbook " << source.string() << "\n";
    }
  }
  if (doc && !doc->Saved()) {
    doc->Save();
    std::cout << "Saved the drawing " << doc->FullName() << "\n";
  }
  for (const auto& app : StartedDrawingApps()) {
    auto d = app->ActiveDocument();
    if (d && !d->Saved())
      std::cout << "The export drew into a new drawing without a file; it was not kept "
                   "(give --drawing DRAWING.dxf to keep the result)\n";
  }
  StartedDrawingApps().clear();
}

int Run(const std::vector<std::string>& args) {
  RunOptions o;
  if (!Parse(args, o)) return 2;
  if (o.script.empty()) {
    std::cout << "Interactive windows are not available yet: give the user's actions in a file "
                 "with --script ACTIONS (see \"dorvane-rori run\" in README.md).\n";
    return 2;
  }
  auto view = dvp::ui::ScriptedView::FromFile(std::cout, o.script);
  // Paths answered to the file dialog may be Windows paths of the per-user root.
  view->SetPathResolver([](const std::string& p) { return dvp::fs::NativePath(p); });

  host::Session session;
  std::shared_ptr<dvp::xl::Workbook> book;
  host::CalcDetach calc;   // a Calc document stays open there with its changes, unsaved
  if (o.calc) {
    calc.app = host::AttachCalc(*o.calc, dvp::fs::UserRoot(), true, "run", std::cout, std::cerr);
  } else if (!o.noSpreadsheet) {
    auto excel = host::StartSpreadsheet(dvp::fs::UserRoot());
    if (!o.workbook.empty()) book = excel->OpenWorkbook(o.workbook);
    host::RegisterSpreadsheet(excel);
  } else if (!o.workbook.empty()) {
    std::cerr << "dorvane-rori run: --no-spreadsheet opens no workbook; " << o.workbook << " is left alone\n";
  }

  std::shared_ptr<dvp::cad::Document> doc;
  if (!o.drawing.empty()) {
    auto cad = std::make_shared<dvp::cad::DrawingApplication>();
    doc = cad->OpenDrawing(o.drawing);
    dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(std::shared_ptr<dvp::cad::Application>(cad)));
  }
  dvp::RegisterClassFactory(dvp::cad::kApplicationClassId, [] {
    auto app = dvp::cad::CreateDrawingApplication();
    StartedDrawingApps().push_back(app);
    return std::any(std::shared_ptr<dvp::cad::Application>(app));
  });

  session.previousView = dvp::ui::SetView(view);
  session.viewSet = true;

  std::shared_ptr<dvp::Dispatch> dorvane = host::CreateAddin("run", std::cerr);
  if (!dorvane) return 1;
  int status = host::CallMethod(*dorvane, "RunProcess", std::cout) ? 0 : 1;
  dorvane.reset();
  SaveChanges(book, o, doc);
  if (view->Remaining() > 0)
    std::cout << "[script] " << view->Remaining() << " action(s) left unused after the window closed\n";
  if (view->Errors() > 0) {
    std::cerr << "dorvane-rori run: the script had " << view->Errors() << " error(s)\n";
    status = 1;
  }
  return status;
}

host::RegisterCommand reg({"run",
                           "[WORKBOOK | --calc [PIPE]] [--drawing DRAWING.dxf] [--script ACTIONS] [--no-spreadsheet]  "
                           "open the add-in's main window over the workbook (or the document open in Calc), with "
                           "the user's actions from a script",
                           Run});

}  // namespace
