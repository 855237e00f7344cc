// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Workbooks in .xlsx files.
#include <memory>
#include <string>

#include "xlsx/workbook_model.h"

namespace dvp::xl {

// Reads every worksheet of an .xlsx file in the workbook's order with its cell values: numbers,
// shared and inline strings (rich text runs joined), Booleans, the cached values of formulas, and
// error values as their text ("#N/A"); the workbook's active sheet becomes the active sheet.
// PlatformError when the file is missing or is no readable workbook.
std::shared_ptr<FileWorkbook> ReadXlsx(const std::string& path);

// Writes every sheet with its values (numbers, texts, Booleans) and the active sheet, through a
// safe replacement of `path`.
void WriteXlsx(const FileWorkbook& book, const std::string& path);

}  // namespace dvp::xl
