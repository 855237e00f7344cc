// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The in-memory workbook: worksheets of sparse cells, the active sheet, each sheet's selection,
// the file the workbook belongs to and whether it has changes not yet written there.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dvp/spreadsheet.h"
#include "xlsx/cell_store.h"

namespace dvp::xl {

class FileWorkbook;

class GridSheet final : public Worksheet {
 public:
  GridSheet(std::weak_ptr<FileWorkbook> book, std::string name);

  std::string Name() const override;
  std::shared_ptr<Workbook> Parent() const override;
  Value CellValue(int row, int col) const override;
  void SetCellValue(int row, int col, const Value& v) override;
  void Select(const Range& r) override;
  std::optional<Range> Selection() const override;
  int LastUsedRow() const override;
  int LastUsedColumn() const override;
  std::string CellNote(int row, int col) const override;

  // Cells in row order, then column order (as a map of them would give them); the key is
  // CellKey(row, col).
  static std::uint64_t CellKey(int row, int col) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(col);
  }
  static int KeyRow(std::uint64_t key) { return static_cast<int>(key >> 16); }
  static int KeyColumn(std::uint64_t key) { return static_cast<int>(key & 0xFFFF); }
  const CellStore& Grid() const { return cells_; }

  const std::string& SheetName() const { return name_; }   // Name() without the automation call

  // Stores a value as a file reader does: no change of the workbook is recorded.
  void Load(int row, int col, const Value& v);
  // What a reader found beside the values, for messages: a formula cell whose file holds no
  // result (it reads as blank), and a block of merged cells.
  void NoteFormulaWithoutValue(int row, int col);
  void NoteMergedCells(int row1, int col1, int row2, int col2);

  // Where the sheet lives in the .xlsx package it was read from: its part and the workbook's
  // relationship to it; both empty for a sheet added since.
  const std::string& PartName() const { return part_; }
  const std::string& RelationshipId() const { return relId_; }
  void SetPackagePart(std::string part, std::string relId);
  // Cells set since the sheet was read or last saved (CellKey order).
  const std::set<std::uint64_t>& ChangedCells() const { return changedCells_; }
  void ClearChangedCells() { changedCells_.clear(); }

 private:
  // Returns whether the cell changed.
  bool Store(int row, int col, const Value& v);

  std::weak_ptr<FileWorkbook> book_;
  std::string name_;
  CellStore cells_;
  std::map<int, int> cellsPerColumn_;           // for the last used column
  int sel_[4] = {1, 1, 1, 1};                   // the selection, A1 at first
  std::string part_, relId_;
  std::set<std::uint64_t> changedCells_;
  // Formula cells without a stored result (CellKey; sorted when first looked up) and merged
  // blocks, as the file held them.
  mutable std::vector<std::uint64_t> formulasWithoutValue_;
  mutable bool formulasSorted_ = true;
  struct Block {
    int row1, col1, row2, col2;
  };
  std::vector<Block> merged_;
};

// What a workbook read from an .xlsx file keeps of its package, so that a save can write only
// what changed: the file's bytes and where the workbook part is.
struct XlsxPackage {
  std::shared_ptr<const std::string> bytes;
  std::string workbookPart;   // "xl/workbook.xml" as the archive names it
  bool strict = false;        // strict-conformance namespaces, which a save does not splice
  // The names of the package's sheets that hold no cells (chart and dialog sheets): not in the
  // workbook's sheet list, but taken all the same.
  std::vector<std::string> otherSheetNames;
};

// How a workbook's file is written by Save.
enum class FileFormat { None, Xlsx, Csv };

class FileWorkbook final : public Workbook {
 public:
  // A workbook without sheets; `fullName` is its file's path (or a bare name when it has none).
  static std::shared_ptr<FileWorkbook> Create(std::string fullName, FileFormat format);

  std::string Name() const override;
  std::string FullName() const override;
  int SheetsCount() const override;
  std::shared_ptr<Worksheet> SheetAt(int index) const override;
  std::shared_ptr<Worksheet> SheetNamed(const std::string& name) const override;
  std::shared_ptr<Worksheet> ActiveSheet() const override;
  void Activate(const std::shared_ptr<Worksheet>& sheet) override;
  std::shared_ptr<Worksheet> AddSheetAfter(const std::shared_ptr<Worksheet>& after) override;
  bool Saved() const override;
  void Save() override;
  void SaveAs(const std::string& path) override;

  // For readers, writers and the application (no automation call behind them).
  const std::string& FilePath() const { return fullName_; }
  FileFormat Format() const { return format_; }
  std::shared_ptr<GridSheet> AppendSheet(const std::string& name);   // no change recorded
  const std::vector<std::shared_ptr<GridSheet>>& Sheets() const { return sheets_; }
  int ActiveIndex() const { return active_; }                        // 0-based, -1 when none
  void SetActiveIndex(int index);
  void MarkChanged() { changed_ = true; }
  void MarkSaved() { changed_ = false; }
  // The package the workbook was read from; none for a new workbook or one from a .csv file.
  const std::shared_ptr<const XlsxPackage>& Package() const { return package_; }
  void SetPackage(std::shared_ptr<const XlsxPackage> package) { package_ = std::move(package); }
  // Set by a save that could not update the file in place and wrote a new file beside it
  // instead: what happened and why. Empty after any other save.
  const std::string& SaveNote() const { return saveNote_; }

 private:
  FileWorkbook(std::string fullName, FileFormat format) : fullName_(std::move(fullName)), format_(format) {}
  int IndexOf(const Worksheet* sheet) const;   // -1 when not a sheet of this workbook
  // Writes the workbook to `path`; returns the path actually written (another one beside it when
  // the package could not be updated in place).
  std::string WriteTo(const std::string& path, FileFormat format);
  std::string WritePackage(const std::string& path);

  std::string fullName_;
  FileFormat format_;
  std::vector<std::shared_ptr<GridSheet>> sheets_;
  int active_ = -1;
  bool changed_ = false;
  std::shared_ptr<const XlsxPackage> package_;
  std::string saveNote_;
};

// The file format that a path's extension names (.xlsx, .csv; without regard to case).
FileFormat FormatOfPath(const std::string& path);

}  // namespace dvp::xl
