// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The spreadsheet application the host stands for: one per per-user root, whose own folder
// (<root>/excel) keeps its add-ins list, its menu and the uninstall log.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dvp/ui.h"
#include "dvp/workbook_app.h"

namespace host {

inline constexpr const char* kExcelProgId = "Excel.Application";
inline constexpr const char* kAddinWorkbook = "dorvane2004p.xla";
inline constexpr const char* kProductMenu = "&Dorvane Rori";

// Starts the application on the folder of `root` (created when missing).
std::shared_ptr<dvp::xl::WorkbookApplication> StartSpreadsheet(const std::filesystem::path& root);
// Registers it as the running spreadsheet application, so that the add-in can attach to it.
void RegisterSpreadsheet(const std::shared_ptr<dvp::xl::WorkbookApplication>& app);
// Whether the application's active workbook has a sheet of that name: what its range prompt
// asks before it takes "Sheet2!B:D" (for ScriptedView::SetSheetLookup).
std::function<bool(const std::string&)> SheetLookup(std::weak_ptr<dvp::xl::Application> app);
// The address of the cells selected on the application's active sheet now, nullopt when none
// are (for ScriptedView::SetSelectionSource).
std::function<std::optional<std::string>()> SelectionSource(std::weak_ptr<dvp::xl::Application> app);
// Both of the above for a scripted view over `app`.
void WatchSpreadsheet(dvp::ui::ScriptedView& view, const std::shared_ptr<dvp::xl::Application>& app);

}  // namespace host
