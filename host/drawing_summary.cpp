// Counting what a DXF drawing holds.
#include "drawing_summary.h"

#include <fstream>
#include <sstream>

namespace host {

namespace {

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  std::size_t b = s.find_first_not_of(" \t");
  return b == std::string::npos ? "" : s.substr(b);
}

}  // namespace

DrawingSummary SummarizeDrawing(const std::filesystem::path& dxf) {
  DrawingSummary out;
  std::ifstream in(dxf, std::ios::binary);
  if (!in) return out;
  std::string codeLine, value;
  std::string section, table, entity;
  bool expectSectionName = false, expectTableName = false;
  bool inPolyface = false;
  long flags = 0;
  auto closeEntity = [&] {
    if (entity == "VERTEX" && inPolyface) {
      if (flags & 128) ((flags & 64) ? out.meshVertices : out.meshFaces) += 1;
    }
  };
  while (std::getline(in, codeLine) && std::getline(in, value)) {
    int code = 0;
    try {
      code = std::stoi(Trim(codeLine));
    } catch (...) {
      break;
    }
    value = Trim(value);
    if (code == 0) {
      closeEntity();
      flags = 0;
      entity = value;
      if (value == "SECTION") expectSectionName = true;
      else if (value == "ENDSEC") section.clear();
      else if (value == "TABLE") expectTableName = true;
      else if (value == "ENDTAB") table.clear();
      if (section == "ENTITIES") {
        if (value == "SEQEND") inPolyface = false;
        else if (value != "VERTEX" && value != "ENDSEC") inPolyface = false;
      }
      continue;
    }
    if (code == 2 && expectSectionName) {
      section = value;
      expectSectionName = false;
    } else if (code == 2 && expectTableName) {
      table = value;
      expectTableName = false;
    } else if (code == 2 && section == "TABLES" && table == "LAYER" && entity == "LAYER") {
      out.layers.push_back(value);
    } else if (code == 70 && section == "ENTITIES") {
      try {
        flags = std::stol(value);
      } catch (...) {
        flags = 0;
      }
      if (entity == "POLYLINE" && (flags & 64)) {
        inPolyface = true;
        --out.entities["POLYLINE"];
        ++out.entities["POLYFACE"];
      }
    }
    if (section == "ENTITIES" && code == 8 && entity != "VERTEX" && entity != "SEQEND") {
      // The layer tag marks each entity once, whatever tags come before it.
      ++out.entities[entity];
    }
  }
  closeEntity();
  for (auto it = out.entities.begin(); it != out.entities.end();) it = it->second == 0 ? out.entities.erase(it) : std::next(it);
  return out;
}

std::string DescribeDrawing(const DrawingSummary& s) {
  std::ostringstream o;
  long total = 0;
  for (const auto& [k, n] : s.entities) total += n;
  o << total << " entities";
  if (!s.entities.empty()) {
    o << " (";
    bool first = true;
    for (const auto& [k, n] : s.entities) {
      o << (first ? "" : ", ") << n << " " << k;
      first = false;
    }
    o << ")";
  }
  o << "; " << s.layers.size() << " layers (";
  for (std::size_t i = 0; i < s.layers.size(); ++i) o << (i ? ", " : "") << s.layers[i];
  o << ")";
  if (s.entities.count("POLYFACE")) o << "; polyface mesh: " << s.meshVertices << " vertices, " << s.meshFaces << " faces";
  return o.str();
}

}  // namespace host
