// SPDX-License-Identifier: GPL-3.0-or-later
// Writing .xlsx workbooks with libxlsxwriter.
#include <xlsxwriter.h>

#include <cerrno>

#include "xlsx/a1_address.h"
#include "xlsx/file_replace.h"
#include "xlsx/xlsx_file.h"
#include "xlsx/xml_nodes.h"

namespace dvp::xl {

namespace {

constexpr std::size_t kMaxCellText = 32767;   // the file format's limit for the text of a cell

struct WorkbookCloser {
  lxw_workbook* wb;
  ~WorkbookCloser() {
    // An unfinished workbook is still closed to free it; its output is a temporary file.
    if (wb) workbook_close(wb);
  }
};

}  // namespace

void WriteXlsx(const FileWorkbook& book, const std::string& path) {
  ReplaceFile(path, [&](const std::string& temp) {
    auto fail = [&](const std::string& why) {
      return PlatformError("Cannot save '" + path + "': " + why, kErrApplicationDefined);
    };
    lxw_workbook_options options{};
    WorkbookCloser closer{workbook_new_opt(temp.c_str(), &options)};
    if (!closer.wb) throw fail("cannot create the workbook");
    const auto& sheets = book.Sheets();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
      const GridSheet& sheet = *sheets[i];
      const std::string& name = sheet.SheetName();
      if (lxw_error e = workbook_validate_sheet_name(closer.wb, name.c_str()); e != LXW_NO_ERROR)
        throw fail("sheet name '" + name + "': " + lxw_strerror(e));
      lxw_worksheet* ws = workbook_add_worksheet(closer.wb, name.c_str());
      if (!ws) throw fail("cannot add sheet '" + name + "'");
      for (const auto& [key, v] : sheet.Grid()) {
        lxw_row_t r = static_cast<lxw_row_t>(GridSheet::KeyRow(key) - 1);
        lxw_col_t c = static_cast<lxw_col_t>(GridSheet::KeyColumn(key) - 1);
        lxw_error e = LXW_NO_ERROR;
        switch (v.kind()) {
          case Value::Kind::Empty: break;
          case Value::Kind::Number: e = worksheet_write_number(ws, r, c, v.number(), nullptr); break;
          case Value::Kind::Boolean: e = worksheet_write_boolean(ws, r, c, v.boolean(), nullptr); break;
          case Value::Kind::Text:
            if (v.text().size() > kMaxCellText)
              throw fail("the text of cell " + name + "!" + ColumnLetters(static_cast<int>(c) + 1) +
                         std::to_string(r + 1) + " is longer than " + std::to_string(kMaxCellText) +
                         " characters");
            e = worksheet_write_string(ws, r, c, EncodeEscapes(v.text()).c_str(), nullptr);
            break;
        }
        if (e != LXW_NO_ERROR)
          throw fail("cell " + name + "!" + ColumnLetters(static_cast<int>(c) + 1) + std::to_string(r + 1) +
                     ": " + lxw_strerror(e));
      }
      if (static_cast<int>(i) == book.ActiveIndex()) worksheet_activate(ws);
    }
    lxw_workbook* wb = closer.wb;
    closer.wb = nullptr;
    errno = 0;
    if (lxw_error e = workbook_close(wb); e != LXW_NO_ERROR) {
      // The library's own text for a failed write ("Zip generic error ZIP_ERRNO ...") says
      // nothing of the cause; the system's reason ("No space left on device") does.
      const int err = errno;
      const bool fileError = e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE ||
                             e == LXW_ERROR_READING_TMPFILE || e == LXW_ERROR_ZIP_FILE_OPERATION ||
                             e == LXW_ERROR_ZIP_PARAMETER_ERROR || e == LXW_ERROR_ZIP_BAD_ZIP_FILE ||
                             e == LXW_ERROR_ZIP_INTERNAL_ERROR || e == LXW_ERROR_ZIP_FILE_ADD ||
                             e == LXW_ERROR_ZIP_CLOSE;
      throw fail(fileError && err != 0 ? SystemReason(err) : lxw_strerror(e));
    }
  });
}

}  // namespace dvp::xl
