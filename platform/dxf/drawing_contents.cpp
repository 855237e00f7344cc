// Listing what a drawing file holds.
#include "dvp/drawing_contents.h"

#include <fstream>
#include <sstream>

#include "dvp/error.h"
#include "dxf/dxf_codepage.h"
#include "dxf/dxf_tags.h"

namespace dvp::cad {

namespace {

constexpr long kPolyfaceMesh = 64;      // POLYLINE flag
constexpr long kMeshVertexOrFace = 128; // VERTEX flag of a polyface mesh's records
constexpr long kMeshVertex = 64;        // with 128: a vertex, without: a face record

std::string_view ValueOf(const dxf::Record& rec, int code) {
  for (const auto& t : rec)
    if (t.code == code) return dxf::Trim(t.value);
  return {};
}

long FlagsOf(const dxf::Record& rec) {
  long long v = 0;
  dxf::ParseInt(ValueOf(rec, 70), v);
  return static_cast<long>(v);
}

// $ACADVER and $DWGCODEPAGE decide how names are stored.
dxf::TextCodec CodecOf(const dxf::TagFile& file) {
  std::string version = "AC1009", codepage;
  for (const auto& rec : file.records) {
    if (rec.empty() || rec[0].code != 0 || dxf::Trim(rec[0].value) != "SECTION") continue;
    if (!dxf::EqualsNoCase(ValueOf(rec, 2), "HEADER")) continue;
    for (size_t i = 0; i + 1 < rec.size(); ++i) {
      if (rec[i].code != 9) continue;
      if (dxf::EqualsNoCase(dxf::Trim(rec[i].value), "$ACADVER")) version = std::string(dxf::Trim(rec[i + 1].value));
      if (dxf::EqualsNoCase(dxf::Trim(rec[i].value), "$DWGCODEPAGE")) codepage = std::string(dxf::Trim(rec[i + 1].value));
    }
    break;
  }
  return dxf::TextCodec(version, codepage);
}

}  // namespace

DrawingContents DrawingContentsOf(std::string_view dxf_text) {
  const dxf::TagFile file = dxf::ParseTags(dxf_text);
  const dxf::TextCodec codec = CodecOf(file);
  DrawingContents out;
  std::string section, table;
  bool in_mesh = false;
  for (const auto& rec : file.records) {
    if (rec.empty() || rec[0].code != 0) continue;
    const std::string type(dxf::Trim(rec[0].value));
    if (type == "SECTION") {
      section = std::string(ValueOf(rec, 2));
      continue;
    }
    if (type == "ENDSEC") {
      section.clear();
      continue;
    }
    if (dxf::EqualsNoCase(section, "TABLES")) {
      if (type == "TABLE") table = std::string(ValueOf(rec, 2));
      else if (type == "ENDTAB") table.clear();
      else if (type == "LAYER" && dxf::EqualsNoCase(table, "LAYER")) {
        for (const auto& t : rec)
          if (t.code == 2) {
            out.layers.push_back(codec.Decode(t.value));
            break;
          }
      }
      continue;
    }
    if (!dxf::EqualsNoCase(section, "ENTITIES")) continue;
    if (type == "VERTEX") {
      const long flags = FlagsOf(rec);
      if (in_mesh && (flags & kMeshVertexOrFace)) ++((flags & kMeshVertex) ? out.meshVertices : out.meshFaces);
      continue;
    }
    in_mesh = false;
    if (type == "SEQEND") continue;
    if (type == "POLYLINE" && (FlagsOf(rec) & kPolyfaceMesh)) {
      in_mesh = true;
      ++out.entities["POLYFACE"];
      continue;
    }
    ++out.entities[type];
  }
  return out;
}

DrawingContents ReadDrawingContents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw PlatformError("Cannot read the drawing '" + file.string() + "'", errnum::kFileNotFound);
  std::ostringstream buf;
  buf << in.rdbuf();
  return DrawingContentsOf(buf.str());
}

}  // namespace dvp::cad
