// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvt/landxml.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>
#include <unordered_set>

#include <pugixml.hpp>

#include "dvt/figures.h"
#include "dvt/number_text.h"
#include "mesh.h"
#include "xml_text.h"

namespace dvt {

namespace {

constexpr char kNamespace[] = "http://www.landxml.org/schema/LandXML-1.2";
constexpr char kSchemaLocation[] =
    "http://www.landxml.org/schema/LandXML-1.2 http://www.landxml.org/schema/LandXML-1.2/LandXML-1.2.xsd";
constexpr char kProduct[] = "Dorvane Rori";
constexpr char kManufacturer[] = "Tarnwell";

// Appends each chunk pugixml emits to a string owned by the caller, which must outlive the writer.
class StringWriter : public pugi::xml_writer {
 public:
  explicit StringWriter(std::string& out) : out_(out) {}
  void write(const void* data, size_t size) override { out_.append(static_cast<const char*>(data), size); }

 private:
  std::string& out_;
};

// Northing, easting, elevation: the schema's coordinate order.
std::string NorthEastElevation(const Vertex& v) {
  return FormatShortest(v.y) + " " + FormatShortest(v.x) + " " + FormatShortest(v.z);
}

// Points with any NaN or infinite coordinate are dropped from both the point list and the
// breaklines.
bool Finite(const Vertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Meters get a Metric block, and every other unit gets an Imperial one. In the Imperial block,
// linearUnit is "foot" only for kFoot and "USSurveyFoot" otherwise.
void AddUnits(pugi::xml_node root, LengthUnit unit) {
  pugi::xml_node units = root.append_child("Units");
  if (unit == LengthUnit::kMeter) {
    pugi::xml_node m = units.append_child("Metric");
    m.append_attribute("areaUnit") = "squareMeter";
    m.append_attribute("linearUnit") = "meter";
    m.append_attribute("volumeUnit") = "cubicMeter";
    m.append_attribute("temperatureUnit") = "celsius";
    m.append_attribute("pressureUnit") = "milliBars";
    m.append_attribute("angularUnit") = "decimal degrees";
    m.append_attribute("directionUnit") = "decimal degrees";
  } else {
    pugi::xml_node m = units.append_child("Imperial");
    m.append_attribute("areaUnit") = "squareFoot";
    m.append_attribute("linearUnit") = unit == LengthUnit::kFoot ? "foot" : "USSurveyFoot";
    m.append_attribute("volumeUnit") = "cubicFeet";
    m.append_attribute("temperatureUnit") = "fahrenheit";
    m.append_attribute("pressureUnit") = "inHG";
    m.append_attribute("angularUnit") = "decimal degrees";
    m.append_attribute("directionUnit") = "decimal degrees";
  }
}

// A date or time given in the options is written as is. Each one left empty is filled from a
// single reading of the local clock, as YYYY-MM-DD and HH:MM:SS.
void Stamp(pugi::xml_node root, const LandXmlOptions& options) {
  std::string date = options.date, time = options.time;
  if (date.empty() || time.empty()) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    if (date.empty()) {
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      date = buf;
    }
    if (time.empty()) {
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
      time = buf;
    }
  }
  // pugixml copies the value into the document, so the local strings may go out of scope.
  root.append_attribute("date") = date.c_str();
  root.append_attribute("time") = time.c_str();
}

// Writes one CgPoint per finite vertex, in vertex order, and records skipped vertex numbers in
// `left_out`. `ids` and `descriptions` are indexed by vertex number; WriteLandXml checks their
// sizes.
void AddPoints(pugi::xml_node root, const Surface& surface, std::span<const std::string> ids,
               std::span<const std::string> descriptions, LandXmlDocument& doc) {
  pugi::xml_node points = root.append_child("CgPoints");
  std::unordered_set<std::string> names;
  for (int i = 0; i < surface.point_count(); ++i) {
    const Vertex& v = surface.vertices()[i];
    if (!Finite(v)) {
      doc.left_out.push_back(i);
      continue;
    }
    pugi::xml_node p = points.append_child("CgPoint");
    bool changed_id = false, changed_desc = false;
    // An empty name, either because no ids were given or because the id is empty, writes no name
    // attribute and takes no part in the duplicate check.
    std::string name = ids.empty() ? std::string() : detail::XmlSafeText(ids[i], changed_id);
    if (!name.empty()) {
      // A repeated name takes the first free suffix: three "A" ids become "A", "A (2)" and "A
      // (3)". Each new name is recorded with its vertex.
      if (names.count(name)) {
        std::string base = name;
        for (int n = 2; names.count(name); ++n) name = base + " (" + std::to_string(n) + ")";
        doc.renamed.push_back({i, name});
      }
      names.insert(name);
      p.append_attribute("name") = name.c_str();
    }
    if (!descriptions.empty() && !descriptions[i].empty())
      p.append_attribute("desc") = detail::XmlSafeText(descriptions[i], changed_desc).c_str();
    // A vertex is listed once even when both its id and its description were altered.
    if (changed_id || changed_desc) doc.altered_texts.push_back(i);
    p.text().set(NorthEastElevation(v).c_str());
  }
}

// Point numbers out of range or with non-finite coordinates are skipped. The SourceData/Breaklines
// container is created on the first breakline kept, so no empty element appears.
void AddBreaklines(pugi::xml_node surface_node, const Surface& surface, std::span<const Breakline> breaklines) {
  pugi::xml_node list;
  std::map<std::string, int> ordinal;
  for (const Breakline& b : breaklines) {
    std::string coordinates;
    int count = 0;
    for (int p : b.points) {
      if (p < 0 || p >= surface.point_count() || !Finite(surface.vertices()[p])) continue;
      if (count++ > 0) coordinates += ' ';
      coordinates += NorthEastElevation(surface.vertices()[p]);
    }
    if (count < 2) continue;  // the schema wants at least two points
    if (!list) list = surface_node.append_child("SourceData").append_child("Breaklines");
    bool changed = false;
    const std::string code = detail::XmlSafeText(b.code, changed);
    pugi::xml_node line = list.append_child("Breakline");
    line.append_attribute("brkType") = "standard";
    // Numbering runs per cleaned code and counts only kept breaklines, so two "ridge" lines become
    // "ridge 1" and "ridge 2".
    line.append_attribute("name") = (code + " " + std::to_string(++ordinal[code])).c_str();
    line.append_attribute("desc") = code.c_str();
    line.append_child("PntList3D").text().set(coordinates.c_str());
  }
}

void AddSurface(pugi::xml_node root, const Surface& surface, std::span<const Breakline> breaklines,
                const LandXmlOptions& options) {
  bool changed = false;
  // Child order is name, then SourceData (when any breakline is kept), then Definition.
  pugi::xml_node s = root.append_child("Surfaces").append_child("Surface");
  s.append_attribute("name") = detail::XmlSafeText(options.surface_name, changed).c_str();
  AddBreaklines(s, surface, breaklines);

  const SurfaceFigures f = ComputeFigures(surface);
  pugi::xml_node def = s.append_child("Definition");
  def.append_attribute("surfType") = "TIN";
  def.append_attribute("area2DSurf") = FormatShortest(f.plan_area).c_str();
  def.append_attribute("area3DSurf") = FormatShortest(f.surface_area).c_str();
  def.append_attribute("elevMax") = FormatShortest(f.z_max).c_str();
  def.append_attribute("elevMin") = FormatShortest(f.z_min).c_str();

  // Points by vertex number + 1 (ids are positive), only those the faces use.
  std::vector<std::uint8_t> used(surface.vertices().size(), 0);
  for (const Triangle& t : surface.triangles())
    for (int v : t) used[v] = 1;
  pugi::xml_node pnts = def.append_child("Pnts");
  for (std::size_t v = 0; v < used.size(); ++v) {
    if (!used[v]) continue;
    pugi::xml_node p = pnts.append_child("P");
    p.append_attribute("id") = static_cast<unsigned long long>(v + 1);
    p.text().set(NorthEastElevation(surface.vertices()[v]).c_str());
  }
  // Faces in the surface's order; "b" marks the sides along breaklines (side 1 from the first
  // point to the second, side 2 from the second to the third, side 3 back to the first).
  const detail::Mesh& mesh = detail::Data(surface).mesh;
  pugi::xml_node faces = def.append_child("Faces");
  for (int t = 0; t < mesh.size(); ++t) {
    if (!mesh.kept[t]) continue;
    const auto& c = mesh.corner[t];
    const std::string ids = std::to_string(c[0] + 1) + " " + std::to_string(c[1] + 1) + " " + std::to_string(c[2] + 1);
    pugi::xml_node f = faces.append_child("F");
    const int along = mesh.breakline_sides[t];
    // Remaps the mesh's side bits to the attribute's bits: 4 becomes 1, 1 becomes 2, and 2 becomes
    // 4. For example, along = 5 gives sides = 3. A zero result writes no attribute.
    const int sides = (along & 4 ? 1 : 0) | (along & 1 ? 2 : 0) | (along & 2 ? 4 : 0);
    if (sides != 0) f.append_attribute("b") = sides;
    f.text().set(ids.c_str());
  }
}

}  // namespace

LandXmlDocument WriteLandXml(const Surface& surface, std::span<const std::string> ids,
                             std::span<const std::string> descriptions, std::span<const Breakline> breaklines,
                             const LandXmlOptions& options) {
  // Sizes are checked before any XML is built, so a mismatch throws without partial output. Empty
  // spans mean no ids or no descriptions.
  const auto n = static_cast<std::size_t>(surface.point_count());
  if (!ids.empty() && ids.size() != n) throw std::invalid_argument("the point IDs are not one per point");
  if (!descriptions.empty() && descriptions.size() != n)
    throw std::invalid_argument("the point descriptions are not one per point");

  LandXmlDocument out;
  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  // The comment is joined at compile time, so DV_PRODUCT_VERSION must expand to a string literal.
  doc.append_child(pugi::node_comment).set_value(" written by Dorvane Rori " DV_PRODUCT_VERSION " ");

  pugi::xml_node root = doc.append_child("LandXML");
  root.append_attribute("xmlns") = kNamespace;
  root.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
  root.append_attribute("xsi:schemaLocation") = kSchemaLocation;
  root.append_attribute("version") = "1.2";
  Stamp(root, options);
  AddUnits(root, options.unit);
  pugi::xml_node app = root.append_child("Application");
  app.append_attribute("name") = kProduct;
  app.append_attribute("manufacturer") = kManufacturer;
  app.append_attribute("version") = DV_PRODUCT_VERSION;
  AddPoints(root, surface, ids, descriptions, out);
  // Without triangles no Surfaces element is written, but the points still are.
  if (!surface.triangles().empty()) AddSurface(root, surface, breaklines, options);

  StringWriter writer(out.text);
  // Saves with two-space indentation as UTF-8, streaming through the writer into `out.text`.
  doc.save(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return out;
}

}  // namespace dvt
