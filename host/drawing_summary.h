// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a DXF drawing holds, read from its file: entities by type, layers, and the faces of its
// polyface meshes. For the export command's closing lines.
#include <filesystem>
#include <string>

#include "dvp/drawing_contents.h"

namespace host {

using DrawingSummary = dvp::cad::DrawingContents;

// PlatformError-free: an unreadable file gives an empty summary.
DrawingSummary SummarizeDrawing(const std::filesystem::path& dxf);
// "N entities (n TYPE, ...); k layers (NAME, ...)[; polyface mesh: v vertices, f faces]", UTF-8.
std::string DescribeDrawing(const DrawingSummary& s);

}  // namespace host
