// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Saving a workbook that was read from an .xlsx file by writing only what changed into its
// package: every part the run did not change keeps its bytes (and its compressed data).
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "xlsx/workbook_model.h"

namespace dvp::xl {

// The package cannot be updated in place without risk to what it holds; the text says why.
class SpliceRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SplicedPackage {
  std::string bytes;   // the new .xlsx file
  // For each sheet added since the file was read: its new part and relationship id.
  std::map<const GridSheet*, std::pair<std::string, std::string>> newSheets;
};

// The workbook's package (book.Package(), which must be set) with the sheets added since it was
// read (their parts, the workbook's sheet list, its relationships and the content types) and the
// cells changed in its own sheets (edited inside their parts; everything else there stays).
// SpliceRefused for a strict-conformance package, a changed cell that anchors a shared or array
// formula, or parts that cannot be edited safely; PlatformError when the package is damaged.
SplicedPackage SpliceXlsx(const FileWorkbook& book);

// The part of a new worksheet with the sheet's cells (texts as inline strings).
std::string NewSheetPart(const GridSheet& sheet);

}  // namespace dvp::xl
