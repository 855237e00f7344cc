// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a drawing goes that the export drew in an application it had to start itself.
#include <filesystem>
#include <string>

#include "dvp/cad.h"
#include "dvp/document_lock.h"

namespace dv {

// A file name in `folder` made of `stem` and ".dxf" that does not exist yet ("survey.dxf",
// else "survey-2.dxf", "survey-3.dxf", ...). With `lock`, the name is also one that no other run
// is about to save, and stays so while `lock` holds it.
std::filesystem::path FreeDrawingPath(const std::filesystem::path& folder, const std::string& stem,
                                      dvp::fs::DocumentLock* lock = nullptr);

// Saves the drawing beside the workbook the points came from (named after it), or in the
// "Drawings" folder of the per-user root when that workbook has no file.
void SaveStartedDrawing(dvp::cad::Document& doc);

}  // namespace dv
