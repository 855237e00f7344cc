// SPDX-License-Identifier: GPL-3.0-or-later
// The spreadsheet application: open workbooks, the active one, the range prompt, application
// settings, the add-ins list and the command-bar controls.
#include "dvp/workbook_app.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "dvp/faults.h"
#include "dvp/ui.h"
#include "xlsx/a1_address.h"
#include "xlsx/app_lists.h"
#include "xlsx/csv_file.h"
#include "xlsx/workbook_model.h"
#include "xlsx/xlsx_file.h"

namespace dvp::xl {

struct WorkbookApplication::Impl {
  std::string folder;
  std::vector<std::shared_ptr<FileWorkbook>> books;
  int active = -1;             // index into books
  // The counter only grows, so names are not reused: after Book1 and Book2, closing Book2 still
  // makes the next new book Book3.
  int newBooks = 0;            // BookN counter
  bool displayAlerts = true;
  bool screenUpdating = true;
  int calculation = kCalculationAutomatic;

  std::shared_ptr<FileWorkbook> Active() const {
    return active < 0 ? nullptr : books[static_cast<std::size_t>(active)];
  }
  int IndexOf(const Workbook* book) const {
    for (std::size_t i = 0; i < books.size(); ++i)
      if (books[i].get() == book) return static_cast<int>(i);
    return -1;
  }
};

namespace {

std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  // weakly_canonical also works for paths that do not fully exist. On an error the literal path is
  // used, so comparisons fall back to the text as given.
  auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
  return ec ? path : p.string();
}

// Captions compare without regard to case and to the "&" that marks the accelerator key.
std::string CaptionKey(const std::string& caption) {
  // "&File" and "file" give the same key, "file".
  std::string k;
  for (char ch : caption)
    if (ch != '&') k += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return k;
}

}  // namespace

WorkbookApplication::WorkbookApplication(std::string folder) : impl_(std::make_unique<Impl>()) {
  impl_->folder = std::move(folder);
}

WorkbookApplication::~WorkbookApplication() = default;

std::shared_ptr<Workbook> WorkbookApplication::OpenWorkbook(const std::string& path) {
  faults::Check("Workbooks.Open");
  std::string canonical = CanonicalPath(path);
  // A file that is already open, under any spelling of its path, is made active and returned
  // instead of being read again. Books with no file format are skipped.
  for (std::size_t i = 0; i < impl_->books.size(); ++i)
    if (impl_->books[i]->Format() != FileFormat::None &&
        CanonicalPath(impl_->books[i]->FilePath()) == canonical) {
      impl_->active = static_cast<int>(i);
      return impl_->books[i];
    }
  std::shared_ptr<FileWorkbook> book;
  // A read that throws leaves the list of open books and the active one unchanged.
  switch (FormatOfPath(path)) {
    case FileFormat::Xlsx: book = ReadXlsx(path); break;
    case FileFormat::Csv: book = ReadCsv(path); break;
    case FileFormat::None:
      throw PlatformError("Cannot open '" + path + "': workbooks are .xlsx or .csv files",
                          kErrApplicationDefined);
  }
  impl_->books.push_back(book);
  impl_->active = static_cast<int>(impl_->books.size()) - 1;
  return book;
}

std::shared_ptr<Workbook> WorkbookApplication::NewWorkbook() {
  faults::Check("Workbooks.Add");
  // The new book has no file format, so Save refuses it until SaveAs. Its "Sheet1" makes it start
  // with an active sheet.
  auto book = FileWorkbook::Create("Book" + std::to_string(++impl_->newBooks), FileFormat::None);
  book->AppendSheet("Sheet1");
  impl_->books.push_back(book);
  impl_->active = static_cast<int>(impl_->books.size()) - 1;
  return book;
}

int WorkbookApplication::WorkbooksCount() const {
  faults::Check("Workbooks.Count");
  return static_cast<int>(impl_->books.size());
}

std::shared_ptr<Workbook> WorkbookApplication::WorkbookAt(int index) const {
  faults::Check("Workbooks.Item");
  // Workbook indexes are 1-based.
  if (index < 1 || index > static_cast<int>(impl_->books.size())) ThrowSubscript();
  return impl_->books[static_cast<std::size_t>(index - 1)];
}

void WorkbookApplication::ActivateWorkbook(const std::shared_ptr<Workbook>& book) {
  faults::Check("Workbook.Activate");
  int i = impl_->IndexOf(book.get());
  if (i < 0) ThrowSubscript();
  impl_->active = i;
}

void WorkbookApplication::CloseWorkbook(const std::shared_ptr<Workbook>& book) {
  faults::Check("Workbook.Close");
  int i = impl_->IndexOf(book.get());
  if (i < 0) ThrowSubscript();
  // Whichever book was active, the last book left becomes active, or -1 when none remain. Closing
  // saves nothing.
  impl_->books.erase(impl_->books.begin() + i);
  impl_->active = static_cast<int>(impl_->books.size()) - 1;
}

std::shared_ptr<Worksheet> WorkbookApplication::ActiveSheet() const {
  faults::Check("Application.ActiveSheet");
  auto book = impl_->Active();
  if (!book || book->ActiveIndex() < 0) return nullptr;
  return book->Sheets()[static_cast<std::size_t>(book->ActiveIndex())];
}

std::shared_ptr<Workbook> WorkbookApplication::ActiveWorkbook() const {
  faults::Check("Application.ActiveWorkbook");
  return impl_->Active();
}

std::optional<Range> WorkbookApplication::InputBoxRange(const std::string& prompt, const std::string& title) {
  faults::Check("Application.InputBox");
  // A cancelled prompt gives nullopt. An answer with no sheet name uses the active sheet of the
  // active workbook.
  std::optional<std::string> answer = ui::CurrentView().InputRange(prompt, title);
  if (!answer) return std::nullopt;
  auto q = SplitSheetName(*answer);
  auto book = impl_->Active();
  if (!q || !book) return std::nullopt;
  std::shared_ptr<GridSheet> sheet;
  if (q->sheet.empty()) {
    if (book->ActiveIndex() >= 0) sheet = book->Sheets()[static_cast<std::size_t>(book->ActiveIndex())];
  } else {
    // The loop does not stop at a match, so the last sheet with a matching name wins.
    for (const auto& s : book->Sheets())
      if (SameSheetName(s->SheetName(), q->sheet)) sheet = s;
  }
  auto block = ParseA1(q->reference);
  // Any part that does not resolve gives nullopt, for example "Sheet9!A1" when there is no Sheet9.
  if (!sheet || !block) return std::nullopt;
  return Range(sheet, block->row1, block->col1, block->row2, block->col2);
}

bool WorkbookApplication::DisplayAlerts() const {
  faults::Check("Application.DisplayAlerts");
  return impl_->displayAlerts;
}

void WorkbookApplication::SetDisplayAlerts(bool on) {
  faults::Check("Application.DisplayAlerts");
  impl_->displayAlerts = on;
}

bool WorkbookApplication::ScreenUpdating() const {
  faults::Check("Application.ScreenUpdating");
  return impl_->screenUpdating;
}

void WorkbookApplication::SetScreenUpdating(bool on) {
  faults::Check("Application.ScreenUpdating");
  impl_->screenUpdating = on;
}

int WorkbookApplication::Calculation() const {
  faults::Check("Application.Calculation");
  return impl_->calculation;
}

void WorkbookApplication::SetCalculation(int mode) {
  faults::Check("Application.Calculation");
  // Only these three values are accepted. Any other value throws and leaves the setting unchanged.
  if (mode != kCalculationManual && mode != kCalculationAutomatic && mode != 2)
    throw PlatformError("Unable to set the Calculation property of the Application class",
                        kErrApplicationDefined);
  impl_->calculation = mode;
}

bool WorkbookApplication::IsNumber(const Value& v) const {
  faults::Check("WorksheetFunction.IsNumber");
  return v.isNumber();
}

std::string WorkbookApplication::Path() const {
  faults::Check("Application.Path");
  return impl_->folder;
}

int WorkbookApplication::AddInsCount() const {
  faults::Check("AddIns.Count");
  // The add-in list is loaded from the folder on every call; no copy is kept in memory.
  return static_cast<int>(LoadAddIns(impl_->folder).size());
}

std::string WorkbookApplication::AddInName(int index) const {
  faults::Check("AddIn.Name");
  auto list = LoadAddIns(impl_->folder);
  if (index < 1 || index > static_cast<int>(list.size())) ThrowSubscript();
  return list[static_cast<std::size_t>(index - 1)].name;
}

bool WorkbookApplication::AddInInstalled(int index) const {
  faults::Check("AddIn.Installed");
  auto list = LoadAddIns(impl_->folder);
  if (index < 1 || index > static_cast<int>(list.size())) ThrowSubscript();
  return list[static_cast<std::size_t>(index - 1)].installed;
}

void WorkbookApplication::SetAddInInstalled(int index, bool installed) {
  faults::Check("AddIn.Installed");
  // Each change is a full read, change and write of the list; an index outside 1 to count throws
  // before anything is saved.
  auto list = LoadAddIns(impl_->folder);
  if (index < 1 || index > static_cast<int>(list.size())) ThrowSubscript();
  list[static_cast<std::size_t>(index - 1)].installed = installed;
  SaveAddIns(impl_->folder, list);
}

void WorkbookApplication::AddAddIn(const std::string& name, bool installed) {
  faults::Check("AddIns.Add");
  auto list = LoadAddIns(impl_->folder);
  // Names are matched with SameSheetName. An existing entry only has its installed flag updated,
  // so no duplicate is added.
  auto it = std::find_if(list.begin(), list.end(), [&](const AddInEntry& a) { return SameSheetName(a.name, name); });
  if (it == list.end()) list.push_back({name, installed});
  else it->installed = installed;
  SaveAddIns(impl_->folder, list);
}

void WorkbookApplication::AddMenuControl(int commandBar, const std::string& caption) {
  faults::Check("CommandBarControls.Add");
  if (commandBar < 1) ThrowSubscript();
  auto list = LoadMenus(impl_->folder);
  // An identical entry, with the caption compared exactly, is a no-op, and nothing is written.
  for (const auto& m : list)
    if (m.commandBar == commandBar && m.caption == caption) return;
  list.push_back({commandBar, caption});
  SaveMenus(impl_->folder, list);
}

std::vector<std::string> WorkbookApplication::MenuControls(int commandBar) const {
  faults::Check("CommandBar.Controls");
  std::vector<std::string> out;
  // A command bar below 1 is not refused here; it simply matches no entries.
  for (const auto& m : LoadMenus(impl_->folder))
    if (m.commandBar == commandBar) out.push_back(m.caption);
  return out;
}

void WorkbookApplication::DeleteMenuControl(int commandBar, const std::string& caption) {
  faults::Check("CommandBarControl.Delete");
  if (commandBar < 1) ThrowSubscript();
  auto list = LoadMenus(impl_->folder);
  auto matches = [&](auto pred) {
    return std::find_if(list.begin(), list.end(),
                        [&](const MenuEntry& m) { return m.commandBar == commandBar && pred(m.caption); });
  };
  // An exact caption is tried first, then one that differs only in case or '&': "&Tools" removes
  // "tools". Only the first match is removed.
  auto it = matches([&](const std::string& c) { return c == caption; });
  if (it == list.end()) it = matches([&](const std::string& c) { return CaptionKey(c) == CaptionKey(caption); });
  if (it == list.end()) throw PlatformError("Invalid procedure call or argument", errnum::kInvalidCall);
  list.erase(it);
  SaveMenus(impl_->folder, list);
}

void ForEachUsedCell(const Worksheet& sheet, const std::function<void(int, int, const Value&)>& f) {
  // Cells of a GridSheet are visited from its store in the store's order, with no scan of empty
  // positions. Store never keeps a blank cell.
  if (const auto* grid = dynamic_cast<const GridSheet*>(&sheet)) {
    for (const auto& [key, v] : grid->Grid()) f(GridSheet::KeyRow(key), GridSheet::KeyColumn(key), v);
    return;
  }
  // Another kind of sheet: every position of its used area.
  const int rows = sheet.LastUsedRow(), cols = sheet.LastUsedColumn();
  // Every position from 1 to the last used row and column is read, so the cost grows with the
  // area, not the count of cells.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c)
      if (Value v = sheet.CellValue(r, c); !v.isEmpty()) f(r, c, v);
}

std::string SaveNote(const Workbook& book) {
  // Workbooks of other kinds have no note and give an empty string.
  const auto* file = dynamic_cast<const FileWorkbook*>(&book);
  return file ? file->SaveNote() : std::string();
}

}  // namespace dvp::xl
