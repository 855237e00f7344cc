// SPDX-License-Identifier: GPL-3.0-or-later
// For the host's "settings" command: the settings and the installation folder as
// LoadOptions reads them, one "name = value" line each (texts in quotes).
#include <string>

#include "core/MainMod.h"

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
const char* YesNo(bool b) { return b ? "True" : "False"; }

}  // namespace

extern "C" const char* DorvaneSettingsReport() {
  static std::string report;
  dv::LoadOptions();
  report.clear();
  auto line = [](const char* name, const std::string& value) {
    report += name;
    report += " = ";
    report += value;
    report += "\n";
  };
  line("AddNewLayer", YesNo(dv::AddNewLayer));
  line("Delaunay", Quoted(dv::Delaunay));
  line("LayerColor", std::to_string(dv::LayerColor));
  line("PDMode", std::to_string(dv::PDMode));
  line("PDSurround", std::to_string(dv::PDSurround));
  line("PDSize", Quoted(dv::PDSize));
  line("TxtInsert", Quoted(dv::TxtInsert));
  line("TxtOption", Quoted(dv::TxtOption));
  line("NumDecimals", std::to_string(dv::NumDecimals));
  line("AutoScale", Quoted(dv::AutoScale));
  line("Connect", YesNo(dv::Connect));
  line("TerrainSurface", YesNo(dv::TerrainSurface));
  line("MaxEdge", Quoted(dv::MaxEdge));
  line("BreaklineCodes", Quoted(dv::BreaklineCodes));
  line("ContourInterval", Quoted(dv::ContourInterval));
  line("MajorEvery", std::to_string(dv::MajorEvery));
  line("Datum", Quoted(dv::Datum));
  line("LandXmlFile", Quoted(dv::LandXmlFile));
  line("TinFaces", Quoted(dv::TinFaces));
  line("InstallFolder", Quoted(dv::InstallFolder));
  return report.c_str();
}

// The installation folder found by the last DorvaneSettingsReport (a Windows path).
extern "C" const char* DorvaneInstallFolder() { return dv::InstallFolder.c_str(); }
