// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Workbooks in comma-separated files: one sheet, named after the file.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xlsx/workbook_model.h"

namespace dvp::xl {

// Reads a .csv file (RFC 4180 quoting: quoted fields, doubled quotes, line breaks inside quotes;
// "," separates fields, or ";" when the first record has semicolons and no comma). A field that
// is wholly a decimal number becomes a number; every other field is text; empty fields are empty.
std::shared_ptr<FileWorkbook> ReadCsv(const std::string& path);

// The number a whole CSV field stands for: optional sign, digits with an optional fraction, an
// optional exponent ("12", "-0.5", ".5", "1e3"). Surrounding blanks, leading zeros ("007"),
// thousands separators and words such as "inf" keep a field text.
std::optional<double> CsvNumber(std::string_view field);

// Writes the sheet's cells as CSV (numbers in their shortest exact form, Booleans TRUE/FALSE,
// texts quoted where needed), lines ended by CR LF, through a safe replacement of `path`.
void WriteCsv(const GridSheet& sheet, const std::string& path);

}  // namespace dvp::xl
