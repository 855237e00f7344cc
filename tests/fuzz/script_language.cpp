// SPDX-License-Identifier: GPL-3.0-or-later
// The script language of the scripted view, driving the add-in's main window and its dialogs
// over a small survey workbook: any script is followed or its lines are reported as errors.
#include "addin_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  dvfuzz::RunMainWindow(dvfuzz::ScriptLines(dvfuzz::AsText(data, size)));
  return 0;
}
