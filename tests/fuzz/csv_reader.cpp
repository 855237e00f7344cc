// SPDX-License-Identifier: GPL-3.0-or-later
// The .csv reader, and the round trip of a saved .csv: whatever a file held when read, writing
// it and reading it again gives the same cells.
#include <string>

#include "dvp/error.h"
#include "workbook_compare.h"
#include "xlsx/csv_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::shared_ptr<dvp::xl::FileWorkbook> book;
  try {
    book = dvp::xl::ReadCsv(dvfuzz::PutFile("in.csv", dvfuzz::AsText(data, size)));
  } catch (const dvp::PlatformError&) {
    return 0;   // refused with a message
  }
  if (book->Sheets().size() != 1) dvfuzz::Fail("a .csv file must give one sheet");
  const std::string again = (dvfuzz::Scratch() / "again.csv").string();
  dvp::xl::WriteCsv(*book->Sheets()[0], again);
  const auto reread = dvp::xl::ReadCsv(again);
  dvfuzz::ExpectSameCells(*book->Sheets()[0], *reread->Sheets()[0], "csv write and read back");
  return 0;
}
