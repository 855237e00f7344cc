// SPDX-License-Identifier: GPL-3.0-or-later
// The .xlsx reader on damaged packages, and the round trip of what it read.
// Two kinds of input: the bytes of an .xlsx file as they are (zip-level damage: sizes, offsets,
// compressed streams), or, for an input that starts with "@@ ", named parts (see SplitParts)
// packed into a sound zip archive, so that mutations reach the XML of the workbook, its
// relationships, the shared strings and the sheets. A package may be refused (PlatformError);
// one that is read must come back with the same sheets and cells after a save.
#include <zip.h>

#include <string>

#include "dvp/error.h"
#include "workbook_compare.h"
#include "xlsx/xlsx_file.h"

namespace {

// The parts as a zip archive at `path` (stored, not compressed: the XML is what is mutated).
bool Pack(const dvfuzz::Parts& parts, const std::string& path) {
  int error = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return false;
  for (const auto& [name, content] : parts) {
    if (name.empty()) continue;
    zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
    if (!src) continue;
    const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(src);
      continue;
    }
    zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
  }
  if (zip_close(z) != 0) {
    zip_discard(z);
    return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = dvfuzz::AsText(data, size);
  std::string path = (dvfuzz::Scratch() / "in.xlsx").string();
  if (bytes.substr(0, 3) == "@@ ") {
    if (!Pack(dvfuzz::SplitParts(bytes), path)) return 0;
  } else {
    dvfuzz::PutFile("in.xlsx", bytes);
  }
  std::shared_ptr<dvp::xl::FileWorkbook> book;
  try {
    book = dvp::xl::ReadXlsx(path);
  } catch (const dvp::PlatformError&) {
    return 0;   // refused with a message
  }
  const auto& sheets = book->Sheets();
  if (book->ActiveIndex() >= static_cast<int>(sheets.size())) dvfuzz::Fail("the active sheet is no sheet");
  const std::string again = (dvfuzz::Scratch() / "again.xlsx").string();
  try {
    dvp::xl::WriteXlsx(*book, again);
  } catch (const dvp::PlatformError&) {
    return 0;   // the save was refused with a message; the file stays as it was
  }
  const auto reread = dvp::xl::ReadXlsx(again);
  // A package without worksheets (chart sheets only, say) is written with one empty sheet, as
  // a workbook needs one; otherwise the sheets come back as they were.
  const bool placeholder = sheets.empty() && reread->Sheets().size() == 1 && reread->Sheets()[0]->Grid().empty();
  if (reread->Sheets().size() != sheets.size() && !placeholder) dvfuzz::Fail("sheets were lost or gained on saving");
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    if (reread->Sheets()[i]->SheetName() != sheets[i]->SheetName())
      dvfuzz::Fail("sheet '" + sheets[i]->SheetName() + "' came back as '" + reread->Sheets()[i]->SheetName() + "'");
    dvfuzz::ExpectSameCells(*sheets[i], *reread->Sheets()[i], "xlsx save and read back");
  }
  return 0;
}
