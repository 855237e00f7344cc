// SPDX-License-Identifier: GPL-3.0-or-later
// The options of `dorvane-rori export`: one argument a line. Options that the parser accepts
// become the user's actions in the windows; those actions must all be followed without a script
// error, and must leave exactly the settings that were asked for unless a window said why not.
#include <cstdlib>

#include "addin_runner.h"
#include "export_script.h"

namespace {

std::string g_shown;   // what the windows showed in the current run

void Expect(bool ok, const std::string& what) {
  if (!ok) dvfuzz::Fail("accepted export options were not applied: " + what + "\n" + g_shown);
}

// The settings the run left must be the ones asked for.
void ExpectSettings(const host::ExportRequest& r) {
  if (r.scale) Expect(dv::AutoScale == *r.scale, "--scale " + *r.scale + " gave " + dv::AutoScale);
  if (r.size) Expect(dv::PDSize == *r.size, "--size " + *r.size + " gave " + dv::PDSize);
  if (r.displacement)
    Expect(dv::TxtInsert == *r.displacement, "--displacement " + *r.displacement + " gave " + dv::TxtInsert);
  if (r.decimals) Expect(dv::NumDecimals == *r.decimals, "--decimals gave " + std::to_string(dv::NumDecimals));
  if (r.connect) Expect(dv::Connect == *r.connect, "--connect/--no-connect");
  if (r.layers) Expect(dv::AddNewLayer == *r.layers, "--layers/--no-layers");
  if (r.style)
    Expect(dv::PDMode == *r.style % 5 && dv::PDSurround == *r.style / 5, "--style " + std::to_string(*r.style));
  if (r.tin) {
    Expect(dv::Delaunay == (*r.tin == "all" ? "100" : *r.tin == "boundary" ? "010" : "001"), "--tin " + *r.tin);
    Expect(dv::TerrainSurface == (*r.tin == "terrain"), "--tin " + *r.tin + " and the terrain choice");
  }
  auto text = [](const std::optional<std::string>& asked, const std::string& setting, const char* option) {
    if (asked) Expect(setting == *asked, std::string(option) + " " + *asked + " gave " + setting);
  };
  text(r.maxEdge, dv::MaxEdge, "--max-edge");
  text(r.breaklines, dv::BreaklineCodes, "--breaklines");
  text(r.interval, dv::ContourInterval, "--contours");
  text(r.datum, dv::Datum, "--datum");
  text(r.landxml, dv::LandXmlFile, "--landxml");
  if (r.majorEvery) Expect(std::to_string(dv::MajorEvery) == *r.majorEvery, "--contours major step");
  if (r.faces) Expect(dv::TinFaces == *r.faces, "--faces " + *r.faces);
  if (r.color) {
    const long rgb = std::strtol(r.color->c_str(), nullptr, 16);
    Expect(dv::LayerColor == ((rgb >> 16) & 0xFF) + 256 * ((rgb >> 8) & 0xFF) + 65536 * (rgb & 0xFF),
           "--color " + *r.color);
  }
  if (r.labels) {
    std::string flags, error;
    host::LabelFlags(*r.labels, flags, error);
    Expect(dv::TxtOption == flags, "--labels " + *r.labels + " gave " + dv::TxtOption);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  std::istringstream in{std::string(dvfuzz::AsText(data, size))};
  for (std::string a; std::getline(in, a);) args.push_back(a);
  host::ExportRequest r;
  std::string error;
  if (!host::ParseExportArgs(args, r, error)) {
    if (error.empty()) dvfuzz::Fail("options refused without a reason");
    return 0;
  }
  // The command's own refusals after parsing, against the settings the windows start from.
  const host::StartSettings start;
  if (r.color && !r.layers.value_or(start.addNewLayer)) return 0;   // a colour for no new layers
  if (r.decimals) {                                                  // decimals without coordinates
    std::string flags = start.txtOption;
    if (r.labels) host::LabelFlags(*r.labels, flags, error);
    if (flags[1] != '1' && flags[2] != '1') return 0;
  }
  if (r.TerrainOptionsGiven() && r.tin.value_or("") != "terrain") return 0;   // terrain options without it
  // The data area is the survey's B:D, or one of the harness's own point files; --range is left
  // to the range prompt, which the script harness covers.
  const bool textImport = host::IsTextInput(r.input);
  // (The command has checked that the input file exists.)
  const std::string area = textImport ? dvfuzz::PointFileFor(r.input, false) : "B:D";
  auto lines = host::ExportScript(r, start, area, textImport);
  lines.pop_back();   // not "click hovExport": no drawing is written here
  const dvfuzz::RunResult run = dvfuzz::RunMainWindow(lines);
  // A message (such as "Invalid point size") makes the command fail with it as the reason: the
  // user is told. Without one, every action must be taken and the settings be the ones asked for.
  if (run.shown.find("[message]") != std::string::npos) return 0;
  if (run.scriptErrors != 0) dvfuzz::Fail("the windows did not take the accepted options:\n" + run.shown);
  g_shown = run.shown;
  ExpectSettings(r);
  return 0;
}
