// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a DXF drawing file holds, read from the file as the CAD program would list it: entities
// by type, layer names and the size of its polyface meshes. Texts are UTF-8 whatever the
// drawing's code page (\U+XXXX escapes resolved, bytes that are no text replaced by U+FFFD).
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace dvp::cad {

struct DrawingContents {
  std::map<std::string, long> entities;   // entities of the ENTITIES section by type; a
                                          // polyface mesh counts as POLYFACE
  std::vector<std::string> layers;        // the LAYER table's names, in table order
  long meshVertices = 0, meshFaces = 0;   // over all polyface meshes
};

// Throws dvp::PlatformError when the file cannot be read or is no DXF file (ASCII or binary).
// The tags are read one at a time and not kept: the listing needs little more than the file.
DrawingContents ReadDrawingContents(const std::filesystem::path& file);
DrawingContents DrawingContentsOf(std::string_view dxf_text);

}  // namespace dvp::cad
