// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The workbook file a run opened, saved so that no other run's update of it is lost: it is
// marked in use by this run from the start (other runs may still read it), and a save that would
// go over what another run has open, or wrote after this run read it, goes to a new file beside it
// instead ("site (Dorvane).xlsx"), with a message that names the file and why.
#include <filesystem>
#include <ostream>

#include "dvp/document_lock.h"
#include "dvp/spreadsheet.h"

namespace host {

class UserWorkbook {
 public:
  // Before the workbook at `source` (absolute) is read: notes what its file (and for a .csv
  // source, the .xlsx a save writes) is now, and marks it in use unless another run has it.
  void Opened(const std::filesystem::path& source);
  // Saves the changed workbook where it belongs, printing one line for the user to `out`; or, when
  // that file is another run's now, beside it, printing why to `err` and returning false. Throws
  // PlatformError when the workbook cannot be written at all.
  bool Save(dvp::xl::Workbook& book, std::ostream& out, std::ostream& err);

 private:
  std::filesystem::path Target() const;

  std::filesystem::path source_;
  dvp::fs::FileStamp seen_;
  dvp::fs::DocumentLock lock_;
};

// A file beside `path` that does not exist yet and that no other run is about to write, held by
// `lock`: "site (Dorvane).xlsx", "site (Dorvane 2).xlsx", ...
std::filesystem::path FreeFileBeside(const std::filesystem::path& path, dvp::fs::DocumentLock& lock);

}  // namespace host
