// SPDX-License-Identifier: GPL-3.0-or-later
#include "spreadsheet_host.h"

#include <any>

#include "dvp/objects.h"
#include "install_steps.h"

namespace host {

// Makes the "excel" folder under the per-user root, with any missing parents, before the
// application is made over it; create_directories does nothing when the folder exists and throws
// when it cannot be made.
std::shared_ptr<dvp::xl::WorkbookApplication> StartSpreadsheet(const std::filesystem::path& root) {
  const std::filesystem::path folder = root / "excel";
  std::filesystem::create_directories(folder);
  return std::make_shared<dvp::xl::WorkbookApplication>(folder.string());
}

void RegisterSpreadsheet(const std::shared_ptr<dvp::xl::WorkbookApplication>& app) {
  // Wrapped as the base Application type, so a std::any_cast for this ProgId must ask for
  // shared_ptr<dvp::xl::Application>.
  dvp::RegisterActiveObject(kExcelProgId, std::any(std::shared_ptr<dvp::xl::Application>(app)));
}

std::function<bool(const std::string&)> SheetLookup(std::weak_ptr<dvp::xl::Application> app) {
  // Holds only a weak reference. A name answers false once the application is gone, when no
  // workbook is active, or when that workbook has no sheet of that name.
  return [app](const std::string& name) {
    auto excel = app.lock();
    auto book = excel ? excel->ActiveWorkbook() : nullptr;
    return book && book->SheetNamed(name) != nullptr;
  };
}

std::function<std::optional<std::string>()> SelectionSource(std::weak_ptr<dvp::xl::Application> app) {
  // Empty when the application is gone, no sheet is active or nothing is selected; otherwise the
  // selection's address.
  return [app]() -> std::optional<std::string> {
    auto excel = app.lock();
    auto sheet = excel ? excel->ActiveSheet() : nullptr;
    auto picked = sheet ? sheet->Selection() : std::nullopt;
    if (!picked) return std::nullopt;
    return picked->Address();
  };
}

void WatchSpreadsheet(dvp::ui::ScriptedView& view, const std::shared_ptr<dvp::xl::Application>& app) {
  view.SetSheetLookup(SheetLookup(app));
  view.SetSelectionSource(SelectionSource(app));
}

namespace {

// The installer puts the product's add-in workbook into the spreadsheet application's add-ins,
// installed, and its menu into the worksheet menu bar; the uninstall takes both out again.
RegisterInstallStep reg("spreadsheet add-in and menu", [](const InstallContext& c) {
  // Runs on every install, each time over the same per-user folder.
  auto app = StartSpreadsheet(c.root);
  app->AddAddIn(kAddinWorkbook, true);
  app->AddMenuControl(1, kProductMenu);
  c.out << "spreadsheet: add-in " << kAddinWorkbook << " installed, menu \"" << kProductMenu
        << "\" in " << app->Path() << "\n";
});

}  // namespace
}  // namespace host
