// Saving a drawing that only the export has seen, where the user finds it.
#include "export/DrawingFile.h"

#include <system_error>

#include "data/PointTable.h"
#include "dvp/files.h"
#include "export/Statement.h"

namespace dv {

std::filesystem::path FreeDrawingPath(const std::filesystem::path& folder, const std::string& stem) {
  std::error_code ec;
  auto candidate = folder / (stem + ".dxf");
  for (int k = 2; std::filesystem::exists(candidate, ec); ++k) candidate = folder / (stem + "-" + std::to_string(k) + ".dxf");
  return candidate;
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
  doc.SaveAs(FreeDrawingPath(folder, stem).string());
}

}  // namespace dv
