// SPDX-License-Identifier: GPL-3.0-or-later
// Saving a drawing that only the export has seen, where the user finds it.
#include "export/DrawingFile.h"

#include <system_error>

#include "data/PointTable.h"
#include "dvp/document_lock.h"
#include "dvp/files.h"
#include "export/Statement.h"

namespace dv {

std::filesystem::path FreeDrawingPath(const std::filesystem::path& folder, const std::string& stem,
                                      dvp::fs::DocumentLock* lock) {
  std::error_code ec;
  for (int k = 1;; ++k) {
    auto candidate = folder / (k == 1 ? stem + ".dxf" : stem + "-" + std::to_string(k) + ".dxf");
    if (std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) continue;
    if (!lock) return candidate;
    // Another run saving its new drawing beside the same workbook may have picked this name:
    // the name is taken while its lock is held, and looked at again under the lock.
    std::string why;
    bool inUse = false;
    *lock = dvp::fs::DocumentLock::TryTake(candidate, "the drawing", why, &inUse);
    if (!lock->Held() && !inUse) return candidate;   // no lock file here: the save says what is wrong
    if (lock->Held() && !std::filesystem::exists(std::filesystem::symlink_status(candidate, ec))) return candidate;
  }
}

void SaveStartedDrawing(dvp::cad::Document& doc) {
  std::filesystem::path folder;
  std::string stem = "Drawing";
  TryStatement([&] {
    if (!DataArea) return;
    auto book = DataArea->Sheet()->Parent();
    if (!book) return;
    std::filesystem::path file = dvp::fs::NativePath(book->FullName());
    if (file.empty() || !file.has_parent_path()) return;
    std::error_code ec;
    if (!std::filesystem::is_directory(file.parent_path(), ec)) return;
    folder = file.parent_path();
    stem = file.stem().string();
  });
  if (folder.empty()) {
    folder = dvp::fs::UserRoot() / "Drawings";
    std::filesystem::create_directories(folder);
  }
  dvp::fs::DocumentLock lock;
  doc.SaveAs(FreeDrawingPath(folder, stem, &lock).string());
}

}  // namespace dv
