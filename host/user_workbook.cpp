// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the run's workbook without losing another run's update of it.
#include "user_workbook.h"

#include "dvp/ascii.h"
#include "dvp/workbook_app.h"

namespace host {

namespace fs = std::filesystem;

namespace {

bool IsCsv(const fs::path& p) { return dvp::AsciiLower(p.extension().string()) == ".csv"; }

std::string Quoted(const fs::path& p) {
  std::string q(1, '\'');
  q.append(p.string()).push_back('\'');
  return q;
}

}  // namespace

fs::path UserWorkbook::Target() const {
  fs::path target = source_;
  if (IsCsv(source_)) target.replace_extension(".xlsx");
  return target;
}

void UserWorkbook::Opened(const fs::path& source) {
  source_ = source;
  seen_ = dvp::fs::StampOf(Target());
  std::string why;
  lock_ = dvp::fs::DocumentLock::TryTake(Target(), "the workbook", why);
}

bool UserWorkbook::Save(dvp::xl::Workbook& book, std::ostream& out, std::ostream& err) {
  const fs::path target = Target();
  std::string why;
  bool inUse = false;
  if (!lock_.Held()) lock_ = dvp::fs::DocumentLock::TryTake(target, "the workbook", why, &inUse);
  const bool changed = dvp::fs::StampOf(target) != seen_;
  // A .csv source's workbook goes beside it as NAME.xlsx, never over a NAME.xlsx that is there
  // already: that file is not the .csv's, and writing over it would lose it.
  const bool taken = IsCsv(source_) && dvp::fs::StampOf(target).exists;
  if (!inUse && !changed && !taken) {
    if (IsCsv(source_)) {
      book.SaveAs(target.string());
      out << "Saved the workbook as " << target.string()
          << " (a .csv file keeps only one sheet; the source is unchanged)\n";
    } else {
      book.Save();
      // A workbook that could not be updated in place was saved beside it: say where and why.
      if (std::string note = dvp::xl::SaveNote(book); !note.empty()) out << note << "\n";
      else out << "Saved the workbook " << target.string() << "\n";
    }
    return true;
  }
  // Never over what another run has open or wrote meanwhile: this run's changes get a file of
  // their own, and the other run's file stays as it made it.
  if (taken && !inUse && !changed)
    why = "Cannot save the workbook of " + Quoted(source_) + " as " + Quoted(target) +
          ": that file is there already and is not the .csv file's";
  else if (!inUse)
    why = "Cannot save the workbook " + Quoted(target) + ": another run " +
          (seen_.exists ? "changed it after this run read it" : "wrote it while this run had it open");
  dvp::fs::DocumentLock besideLock;
  const fs::path beside = FreeFileBeside(target, besideLock);
  book.SaveAs(beside.string());
  err << "dorvane-rori run: " << why << "; this run's changes were saved as " << Quoted(beside) << " instead\n";
  return false;
}

fs::path FreeFileBeside(const fs::path& path, dvp::fs::DocumentLock& lock) {
  std::error_code ec;
  for (int n = 1;; ++n) {
    const fs::path candidate =
        path.parent_path() /
        (path.stem().string() + (n == 1 ? " (Dorvane)" : " (Dorvane " + std::to_string(n) + ")") + ".xlsx");
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    std::string why;
    bool inUse = false;
    lock = dvp::fs::DocumentLock::TryTake(candidate, "the workbook", why, &inUse);
    if (inUse) continue;
    if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
  }
}

}  // namespace host
