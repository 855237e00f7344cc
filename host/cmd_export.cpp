// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-rori export: what a user does in the add-in's windows to bring a point list into a
// drawing, in one command. The options are set through the same windows (so they are saved as
// settings), the data area is defined, Export is pressed, and the drawing is written.
#include <any>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "addin_report.h"
#include "calc_session.h"
#include "session.h"
#include "spreadsheet_host.h"
#include "com_loader.h"
#include "commands.h"
#include "first_use.h"
#include "import_report.h"
#include "surface_report.h"
#include "drawing_summary.h"
#include "dvp/document_lock.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/objects.h"
#include "dvp/safe_save.h"
#include "dvp/ui.h"
#include "dvp/workbook_app.h"
#include "export_script.h"
#include "user_drawing.h"
#include "watching_view.h"

namespace host {

std::string MessageLine(const WatchingView::Message& m) {
  int icon = m.buttons & 0x70;
  const char* iconName = icon == dvp::ui::vbInformation ? "information"
                         : icon == dvp::ui::vbExclamation ? "exclamation"
                         : icon == dvp::ui::vbQuestion    ? "question"
                         : icon == dvp::ui::vbCritical    ? "critical"
                                                          : "none";
  std::string text;
  for (std::size_t i = 0; i < m.text.size(); ++i) {
    if (m.text[i] == '\r' && i + 1 < m.text.size() && m.text[i + 1] == '\n') continue;
    text.push_back(m.text[i] == '\n' ? ' ' : m.text[i]);
  }
  return m.title + " | " + iconName + " | " + text;
}

}  // namespace host

namespace {

namespace fs = std::filesystem;


// The settings the windows will start from, as the add-in itself loads them.
host::StartSettings ReadStartSettings() {
  host::StartSettings s;
  std::string delaunay;
  bool terrain = false;
  for (const std::string& line : host::AddinReportLines("DorvaneSettingsReport")) {
    auto eq = line.find(" = ");
    if (eq == std::string::npos) continue;
    std::string name = line.substr(0, eq), value = line.substr(eq + 3);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (name == "AddNewLayer") s.addNewLayer = value == "True";
    else if (name == "Connect") s.connect = value == "True";
    else if (name == "TxtOption") s.txtOption = value;
    else if (name == "Delaunay") delaunay = value;
    else if (name == "TerrainSurface") terrain = value == "True";
    else if (name == "TinFaces") s.tinFaces = value;
  }
  s.terrain = terrain && delaunay == "001";
  return s;
}

// The first three adjacent columns that hold numbers (a leading column of whole numbers in a
// run of four or more is taken for point IDs). Only the cells that hold values are looked at.
std::string DefaultRange(const std::shared_ptr<dvp::xl::Worksheet>& sheet) {
  struct ColumnFacts {
    bool whole = true;   // every number in it is a whole number
  };
  std::map<int, ColumnFacts> numeric;   // the columns that hold a number
  dvp::xl::ForEachUsedCell(*sheet, [&](int, int col, const dvp::Value& v) {
    if (!v.isNumber()) return;
    ColumnFacts& f = numeric[col];
    if (std::trunc(v.number()) != v.number()) f.whole = false;
  });
  auto has = [&](int c) { return numeric.count(c) > 0; };
  for (const auto& [c, facts] : numeric) {
    if (!has(c + 1) || !has(c + 2)) continue;
    int x = c;
    if (has(c + 3) && facts.whole && !numeric.at(c + 1).whole) ++x;
    return dvp::xl::ColumnLetters(x) + ":" + dvp::xl::ColumnLetters(x + 2);
  }
  return "";
}

int Export(const std::vector<std::string>& args) {
  host::ExportRequest req;
  std::string error;
  if (!host::ParseExportArgs(args, req, error)) {
    std::cerr << "dorvane-rori export: " << error << host::HelpHint("export") << "\n";
    return 2;
  }
  host::PrepareOnFirstUse("export");
  fs::path input = req.calc ? fs::path() : fs::absolute(req.input);
  if (!req.calc && !fs::is_regular_file(input)) {
    std::cerr << "dorvane-rori export: no such file: " << input.string() << "\n";
    return 2;
  }
  fs::path drawing = fs::absolute(req.drawing);
  const bool textImport = !req.calc && host::IsTextInput(input.string());
  const fs::path root = dvp::fs::ExistingUserRoot();

  // The drawing the points go into, refused before anything is drawn when its result could not
  // be kept there (a damaged drawing, a read-only file, a folder, a missing folder, a pipe, a
  // drawing another run has open); marked in use by this run until it is saved.
  auto cad = std::make_shared<dvp::cad::DrawingApplication>();
  const bool existed = fs::exists(drawing);
  dvp::fs::DocumentLock drawingLock;
  auto doc = host::OpenUserDrawing(*cad, "export", drawing.string(), drawingLock, std::cerr);
  if (!doc) return 1;

  host::Session session;
  // The add-in, created by its programmatic identifier as the spreadsheet side does.
  std::shared_ptr<dvp::Dispatch> dorvane = host::CreateAddin("export", std::cerr);
  if (!dorvane) return 1;
  const host::StartSettings start = ReadStartSettings();
  const bool layersAfter = req.layers.value_or(start.addNewLayer);
  if (req.color && !layersAfter) {
    std::cerr << "dorvane-rori export: --color sets the colour of new layers; new layers are off (add --layers)\n";
    return 2;
  }
  if (req.TerrainOptionsGiven() && req.tin.value_or(start.terrain ? "terrain" : "") != "terrain") {
    std::cerr << "dorvane-rori export: --max-edge, --breaklines, --contours, --datum, --landxml and --faces set the "
                 "terrain surface (add --tin terrain)\n";
    return 2;
  }
  if (req.landxml && !req.landxml->empty()) {
    req.landxml = fs::absolute(*req.landxml).string();
    try {
      dvp::fs::SaveOptions how;
      how.what = "the LandXML file";
      dvp::fs::CheckSavable(*req.landxml, how);
    } catch (const dvp::PlatformError& e) {
      std::cerr << "dorvane-rori export: " << e.description() << "; nothing was drawn\n";
      return 1;
    }
  }
  if (req.decimals) {
    std::string flags = start.txtOption;
    if (req.labels) host::LabelFlags(*req.labels, flags, error);
    if (flags.size() < 3 || (flags[1] != '1' && flags[2] != '1')) {
      std::cerr << "dorvane-rori export: --decimals applies to coordinate labels (add --labels with coords or z)\n";
      return 2;
    }
  }

  // The spreadsheet application with the points, and the drawing open in the CAD application.
  auto excel = host::StartSpreadsheet(root);
  std::string dataArea;
  host::CalcDetach calc;   // the Calc document stays open there, unsaved
  if (req.calc) {
    calc.app = host::AttachCalc(*req.calc, root, false, "export", std::cout, std::cerr);
    auto sheet = calc.app ? calc.app->ActiveSheet() : nullptr;   // none: the add-in says so
    dataArea = req.range.empty() && sheet ? DefaultRange(sheet) : req.range;
    if (sheet && dataArea.empty()) {
      std::cerr << "dorvane-rori export: the active sheet of " << calc.app->ActiveWorkbook()->Name()
                << " in Calc has no three adjacent columns of numbers; give the data area with --range\n";
      return 1;
    }
  } else if (textImport) {
    excel->NewWorkbook();
    dataArea = input.string();
  } else {
    auto book = excel->OpenWorkbook(input.string());
    dataArea = req.range;
    if (dataArea.empty()) {
      dataArea = DefaultRange(book->ActiveSheet());
      if (dataArea.empty()) {
        std::cerr << "dorvane-rori export: the active sheet of " << input.filename().string()
                  << " has no three adjacent columns of numbers; give the data area with --range\n";
        return 1;
      }
    }
  }
  if (!req.calc) host::RegisterSpreadsheet(excel);
  dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, std::any(std::shared_ptr<dvp::cad::Application>(cad)));

  auto lines = host::ExportScript(req, start, dataArea, textImport);
  auto scripted = std::make_shared<dvp::ui::ScriptedView>(std::cout, lines);
  scripted->SetPathResolver([](const std::string& p) { return dvp::fs::NativePath(p); });
  if (calc.app) host::WatchSpreadsheet(*scripted, calc.app);
  else host::WatchSpreadsheet(*scripted, excel);
  auto view = std::make_shared<host::WatchingView>(scripted);
  session.previousView = dvp::ui::SetView(view);
  session.viewSet = true;

  int status = host::CallMethod(*dorvane, "RunProcess", std::cout) ? 0 : 1;
  host::PrintImportReport(std::cout);
  host::PrintDataAreaReport(std::cout);
  host::PrintSurfaceReport(std::cout);
  dorvane.reset();

  if (view->ExportFinished()) {
    if (!doc->Saved()) doc->Save();
    std::cout << "Drawing " << (existed ? "updated" : "written") << ": " << drawing.string() << "\n";
    std::cout << "It holds " << host::DescribeDrawing(host::SummarizeDrawing(drawing)) << "\n";
  }
  // Any message the add-in showed means the export was refused or did not do all it was asked.
  for (const auto& m : view->Messages()) {
    std::cerr << "dorvane-rori export: " << host::MessageLine(m) << "\n";
    status = 1;
  }
  if (!view->ExportFinished()) {
    if (view->Messages().empty())
      std::cerr << "dorvane-rori export: the export did not run (see the lines above)\n";
    std::cerr << "dorvane-rori export: the drawing was not written\n";
    status = 1;
  }
  if (scripted->Errors() > 0) status = 1;
  return status;
}

const host::CommandHelp& Help() {
  static const host::CommandHelp help{
      {"INPUT [--drawing OUT.dxf] [OPTIONS]", "--calc [PIPE] --drawing OUT.dxf [OPTIONS]"},
      "bring the points of a workbook or a text file into a DXF drawing, through the add-in's windows",
      "Does in one command what a user does in the add-in's windows: the options given are set in the main "
      "window and its option dialogs, so they are saved as settings (options not given keep their saved "
      "settings); the data area is defined, Export is pressed and the drawing is written.\n\n"
      "The windows' lines are printed as they happen. On success the command prints where the drawing is and "
      "what it holds. It exits with 1 when the add-in showed any message (the export was refused, failed, or "
      "could not do all it was asked); the drawing is written only when the export reached its end. A drawing "
      "that could not keep the result (damaged, read-only, a folder, in a missing folder) is refused before "
      "anything is drawn.",
      {{"INPUT", "an .xlsx or .csv workbook, or a .txt or .prn point file (ID X Y Z description, blank "
                 "separated), which goes through the text import"}},
      host::ExportOptions(),
      {"dorvane-rori export survey.xlsx --drawing site.dxf --tin all --labels ids,z,desc --decimals 2 "
       "--style 7 --size 1.5 --displacement 1 --color FF8000"}};
  return help;
}

host::RegisterCommand reg({"export", Help(), Export});

}  // namespace
