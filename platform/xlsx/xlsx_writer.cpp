// SPDX-License-Identifier: GPL-3.0-or-later
// Writing .xlsx workbooks with libxlsxwriter.
#include <xlsxwriter.h>

#include <charconv>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <locale.h>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

#include "xlsx/a1_address.h"
#include "xlsx/file_replace.h"
#include "xlsx/xlsx_file.h"
#include "xlsx/xml_nodes.h"
#include "xlsx/zip_archive.h"

namespace dvp::xl {

namespace {

constexpr std::size_t kMaxCellText = 32767;   // the file format's limit for the text of a cell

// The library writes numbers with printf's "%.16G" in the calling thread's locale: "0,3" where
// the decimal separator is a comma (a host that follows the user's locale, as Qt programs do),
// and 0.3 for 0.30000000000000004. The writing thread uses the "C" numbers while it writes, and
// the numbers whose 16 digits do not read back as the same number are put right in the sheets
// afterwards.
class CNumbers {
 public:
  CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0))), old_(c_ ? uselocale(c_) : nullptr) {}
  ~CNumbers() {
    if (!c_) return;
    uselocale(old_);
    freelocale(c_);
  }
  CNumbers(const CNumbers&) = delete;
  CNumbers& operator=(const CNumbers&) = delete;

 private:
  locale_t c_, old_;
};

// A number cell the library writes inexactly: where it is, what the library writes, what it should.
struct NumberFix {
  std::string cell, written, exact;
};

// Called for every number cell: the library's "%.16G" is made with to_chars, which gives the
// same digits as printf without its cost or its locale ("E" in upper case as %G writes it).
std::optional<NumberFix> FixFor(int row, int col, double v) {
  char buf[40];
  char* stop = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16).ptr;
  double back = 0;
  auto [end, ec] = std::from_chars(buf, stop, back);
  if (ec == std::errc() && end == stop && back == v) return std::nullopt;
  std::string written(buf, stop);
  for (char& ch : written)
    if (ch == 'e') ch = 'E';
  return NumberFix{ColumnLetters(col) + std::to_string(row), written, NumberText(v)};
}

// The sheet part's XML with each fix's value written exactly; the cells are in the order the
// library writes them (rows, then columns).
std::string ApplyFixes(std::string xml, const std::vector<NumberFix>& fixes, const std::string& part) {
  std::size_t at = 0;
  for (const NumberFix& f : fixes) {
    const std::string cell = "<c r=\"" + f.cell + "\"><v>", value = f.written + "</v>";
    at = xml.find(cell, at);
    if (at == std::string::npos || xml.compare(at + cell.size(), value.size(), value) != 0)
      throw std::runtime_error("cell " + f.cell + " of " + part + " is not where the library writes it");
    at += cell.size();
    xml.replace(at, f.written.size(), f.exact);
  }
  return xml;
}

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
    CNumbers numbers;
    std::map<std::string, std::vector<NumberFix>> fixes;   // by sheet part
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
          case Value::Kind::Number:
            e = worksheet_write_number(ws, r, c, v.number(), nullptr);
            if (!std::isfinite(v.number())) break;
            if (auto fix = FixFor(static_cast<int>(r) + 1, static_cast<int>(c) + 1, v.number()))
              fixes["xl/worksheets/sheet" + std::to_string(i + 1) + ".xml"].push_back(std::move(*fix));
            break;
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
    if (fixes.empty()) return;
    std::map<std::string, std::string> parts;
    std::string bytes;
    {
      ZipArchive package(temp);
      for (const auto& [part, list] : fixes) {
        std::optional<std::string> xml = package.Read(part);
        if (!xml) throw fail("the new package has no part " + part);
        try {
          parts[part] = ApplyFixes(std::move(*xml), list, part);
        } catch (const std::runtime_error& e) {
          throw fail(e.what());
        }
      }
      bytes = RewriteZip(package, parts, {});
    }
    parts.clear();
    WriteWholeFile(temp, bytes, path);
  });
}

}  // namespace dvp::xl
