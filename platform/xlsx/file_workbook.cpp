// SPDX-License-Identifier: GPL-3.0-or-later
// A workbook: its sheets, the active sheet, its file and whether it has unsaved changes.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "dvp/ascii.h"
#include "dvp/faults.h"
#include "xlsx/a1_address.h"
#include "xlsx/csv_file.h"
#include "xlsx/file_replace.h"
#include "xlsx/workbook_model.h"
#include "xlsx/xlsx_file.h"
#include "xlsx/xlsx_splice.h"

namespace dvp::xl {

// The extension is the text after the last dot, unless that dot comes before the last slash or
// backslash. It is compared without regard to case. "Book.XLSM" gives Xlsx, "a.csv" gives Csv, and
// "dir.v2/book" gives None because its dot belongs to a folder.
FileFormat FormatOfPath(const std::string& path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FileFormat::None;
  const std::string ext = AsciiLower(path.substr(dot + 1));
  if (ext == "xlsx" || ext == "xlsm") return FileFormat::Xlsx;
  if (ext == "csv") return FileFormat::Csv;
  return FileFormat::None;
}

std::shared_ptr<FileWorkbook> FileWorkbook::Create(std::string fullName, FileFormat format) {
  // A shared_ptr owns the workbook from the start because its sheets are built from
  // shared_from_this(), which needs that ownership.
  return std::shared_ptr<FileWorkbook>(new FileWorkbook(std::move(fullName), format));
}

std::string FileWorkbook::Name() const {
  faults::Check("Workbook.Name");
  // Only '/' separates here: "/data/b.xlsx" gives "b.xlsx", and a name with no '/' is returned
  // whole.
  std::size_t slash = fullName_.find_last_of('/');
  return slash == std::string::npos ? fullName_ : fullName_.substr(slash + 1);
}

std::string FileWorkbook::FullName() const {
  faults::Check("Workbook.FullName");
  return fullName_;
}

int FileWorkbook::SheetsCount() const {
  faults::Check("Workbook.SheetsCount");
  return static_cast<int>(sheets_.size());
}

std::shared_ptr<Worksheet> FileWorkbook::SheetAt(int index) const {
  faults::Check("Workbook.SheetsItem");
  // Sheet indexes are 1-based: 1 to the count is valid, and 0 or count+1 throws a subscript error.
  if (index < 1 || index > static_cast<int>(sheets_.size())) ThrowSubscript();
  return sheets_[static_cast<std::size_t>(index - 1)];
}

std::shared_ptr<Worksheet> FileWorkbook::SheetNamed(const std::string& name) const {
  faults::Check("Workbook.SheetsItem");
  for (const auto& s : sheets_)
    if (SameSheetName(s->SheetName(), name)) return s;
  return nullptr;
}

std::shared_ptr<Worksheet> FileWorkbook::ActiveSheet() const {
  faults::Check("Workbook.ActiveSheet");
  // active_ is a 0-based index into sheets_, or -1 while there is no active sheet.
  if (active_ < 0) return nullptr;
  return sheets_[static_cast<std::size_t>(active_)];
}

int FileWorkbook::IndexOf(const Worksheet* sheet) const {
  // Sheets are matched by pointer identity, not by name. A sheet of another workbook gives -1.
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    if (sheets_[i].get() == sheet) return static_cast<int>(i);
  return -1;
}

void FileWorkbook::Activate(const std::shared_ptr<Worksheet>& sheet) {
  faults::Check("Worksheet.Activate");
  int i = IndexOf(sheet.get());
  if (i < 0) ThrowSubscript();
  active_ = i;
}

void FileWorkbook::SetActiveIndex(int index) {
  // An out-of-range index falls back to the first sheet, or to -1 when there are none. With 3
  // sheets, 5 becomes 0.
  if (index < 0 || index >= static_cast<int>(sheets_.size())) index = sheets_.empty() ? -1 : 0;
  active_ = index;
}

std::shared_ptr<GridSheet> FileWorkbook::AppendSheet(const std::string& name) {
  // Unlike AddSheetAfter, this leaves changed_ alone. It makes the sheet active only when no sheet
  // was active.
  auto sheet = std::make_shared<GridSheet>(std::static_pointer_cast<FileWorkbook>(shared_from_this()), name);
  sheets_.push_back(sheet);
  if (active_ < 0) active_ = 0;
  return sheet;
}

std::shared_ptr<Worksheet> FileWorkbook::AddSheetAfter(const std::shared_ptr<Worksheet>& after) {
  faults::Check("Workbook.SheetsAdd");
  int at = static_cast<int>(sheets_.size());          // no sheet given: after the last one
  if (after) {
    int i = IndexOf(after.get());
    if (i < 0) ThrowSubscript();
    at = i + 1;
  }
  // "SheetN" with the first N not yet taken, counting on from the number of sheets.
  std::string name;
  // Counting starts from the number of sheets plus one. With three sheets it tries "Sheet4", and
  // if that name is taken it tries "Sheet5" and so on.
  for (int n = static_cast<int>(sheets_.size()) + 1;; ++n) {
    name = "Sheet" + std::to_string(n);
    bool taken = std::any_of(sheets_.begin(), sheets_.end(),
                             [&](const auto& s) { return SameSheetName(s->SheetName(), name); });
    // Names in the package's otherSheetNames count as taken too, so the new name cannot clash with
    // them.
    if (package_)
      taken = taken || std::any_of(package_->otherSheetNames.begin(), package_->otherSheetNames.end(),
                                   [&](const std::string& other) { return SameSheetName(other, name); });
    if (!taken) break;
  }
  auto sheet = std::make_shared<GridSheet>(std::static_pointer_cast<FileWorkbook>(shared_from_this()), name);
  // The new sheet goes in at position `at`, becomes the active sheet, and marks the workbook as
  // changed.
  sheets_.insert(sheets_.begin() + at, sheet);
  active_ = at;
  changed_ = true;
  return sheet;
}

bool FileWorkbook::Saved() const {
  faults::Check("Workbook.Saved");
  return !changed_;
}

namespace {

bool IsMacroWorkbookPath(const std::string& path) {
  // Only the ".xlsm" extension counts, in any case; the rest of the path is ignored.
  return AsciiLower(std::filesystem::path(path).extension().string()) == ".xlsm";
}

// A file beside `path` that does not exist yet: "book (Dorvane).xlsx", "book (Dorvane 2).xlsx"...
std::string PathBeside(const std::string& path) {
  std::filesystem::path p(path);
  for (int n = 1;; ++n) {
    // The name beside is always an .xlsx, whatever the extension of `path` was.
    std::string name = p.stem().string() + (n == 1 ? " (Dorvane)" : " (Dorvane " + std::to_string(n) + ")") + ".xlsx";
    std::filesystem::path candidate = p.parent_path() / name;
    std::error_code ec;
    // symlink_status does not follow links, so a dangling symbolic link also counts as taken.
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate.string();
  }
}

}  // namespace

std::string FileWorkbook::WritePackage(const std::string& path) {
  std::string refusal;
  SplicedPackage out;
  try {
    // Only a refused splice or a PlatformError turns into a fallback save; any other exception
    // propagates and nothing is written.
    out = SpliceXlsx(*this);
  } catch (const SpliceRefused& e) {
    refusal = e.what();
  } catch (const PlatformError& e) {
    refusal = e.description();   // a part of the package that cannot be read or copied
  }
  if (refusal.empty()) {
    // If this throws, package_ and every sheet's changed cells stay as they were, so the next save
    // tries the same changes again.
    ReplaceFile(path, [&](const std::string& temp) {
      WriteWholeFile(temp, out.bytes, path);
    });
    // The file now holds the new package: later saves start from it.
    auto package = std::make_shared<XlsxPackage>(*package_);
    package->bytes = std::make_shared<const std::string>(std::move(out.bytes));
    package_ = package;
    for (const auto& sheet : sheets_) {
      // Sheets added since the file was read get their part and relId here, so later saves treat
      // them as sheets of the file.
      if (auto it = out.newSheets.find(sheet.get()); it != out.newSheets.end())
        sheet->SetPackagePart(it->second.first, it->second.second);
      sheet->ClearChangedCells();
    }
    return path;
  }
  // Never write less than the file held over it: the whole workbook goes to a new file beside it.
  std::string beside = PathBeside(path);
  // The whole workbook is written afresh. Dropping package_ and each sheet's part makes later
  // saves write whole files, and sheets stop recording changed cells.
  WriteXlsx(*this, beside);
  saveNote_ = "'" + path + "' could not be updated in place: " + refusal + ". The workbook was saved as '" +
              beside + "'; '" + path + "' is unchanged.";
  package_.reset();
  for (const auto& sheet : sheets_) {
    sheet->SetPackagePart("", "");
    sheet->ClearChangedCells();
  }
  return beside;
}

std::string FileWorkbook::WriteTo(const std::string& path, FileFormat format) {
  saveNote_.clear();
  if (format == FileFormat::Xlsx) {
    // With no package, a path ending in .xlsm is refused, while any other path of this format is
    // written whole.
    if (package_) return WritePackage(path);
    if (IsMacroWorkbookPath(path))
      throw PlatformError("Cannot save '" + path + "': a workbook without macros is saved as an .xlsx file",
                          kErrApplicationDefined);
    WriteXlsx(*this, path);
  } else if (format == FileFormat::Csv) {
    // A .csv file is written only when the workbook has exactly one sheet.
    if (sheets_.size() != 1)
      throw PlatformError("A .csv file holds one sheet; save this workbook of " +
                              std::to_string(sheets_.size()) + " sheets as an .xlsx file",
                          kErrApplicationDefined);
    WriteCsv(*sheets_.front(), path);
  } else {
    throw PlatformError("Cannot save '" + path + "': workbooks are saved as .xlsx or .csv files",
                        kErrApplicationDefined);
  }
  return path;
}

void FileWorkbook::Save() {
  faults::Check("Workbook.Save");
  if (format_ == FileFormat::None)
    throw PlatformError("'" + fullName_ + "' has no file yet; save it with SaveAs", kErrApplicationDefined);
  // WriteTo may return another path when the file could not be updated in place. The workbook then
  // follows the file that was written.
  fullName_ = WriteTo(fullName_, format_);
  changed_ = false;
}

void FileWorkbook::SaveAs(const std::string& path) {
  faults::Check("Workbook.SaveAs");
  // An unknown extension makes WriteTo throw before the name, format or saved state change.
  FileFormat format = FormatOfPath(path);
  std::string written = WriteTo(path, format);
  // Dropping the package makes a later save as .xlsx write the whole workbook.
  if (format == FileFormat::Csv) package_.reset();   // the workbook's file is now the .csv file
  fullName_ = written;
  format_ = format;
  changed_ = false;
}

}  // namespace dvp::xl
