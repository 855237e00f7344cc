#pragma once
// What a DXF drawing holds, read from its file: entities by type, layers, and the faces of its
// polyface meshes. For the export command's closing lines.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace host {

struct DrawingSummary {
  std::map<std::string, long> entities;   // model-space entities by type (a mesh counts as POLYFACE)
  std::vector<std::string> layers;
  long meshVertices = 0, meshFaces = 0;
};

// PlatformError-free: an unreadable file gives an empty summary.
DrawingSummary SummarizeDrawing(const std::filesystem::path& dxf);
std::string DescribeDrawing(const DrawingSummary& s);

}  // namespace host
