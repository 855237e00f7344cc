// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "dvp/error.h"
#include "dxf/dxf_tags.h"
#include "run_command.h"

namespace dxftest {

namespace fs = std::filesystem;

// Without DV_BINARY_DIR the base lies in the temp folder, suffixed with the user id so different
// users do not share it. Any earlier contents of the test's folder are removed first.
fs::path ScratchDir(const std::string& test_name) {
  const char* bin = std::getenv("DV_BINARY_DIR");
  fs::path base = bin ? fs::path(bin) / "test-scratch" / "dxf"
                      : fs::temp_directory_path() / ("dv-dxf-tests-" + std::to_string(::getuid()));
  fs::path dir = base / test_name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void WriteFile(const fs::path& p, const std::string& text) {
  // Binary mode writes the bytes as given, with no line-end translation.
  std::ofstream out(p, std::ios::binary);
  out << text;
}

static fs::path SourceRoot() {
  const char* src = std::getenv("DV_SOURCE_DIR");
  // Four parent_path steps climb from tests/platform/dxf/test_support.cpp up to the source root.
  return src ? fs::path(src) : fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
}

std::string DamagedDrawing(const std::string& name) {
  return ReadFile(SourceRoot() / "tests" / "data" / "damaged" / name);
}

std::string Refusal(const std::function<void()>& call) {
  // Only PlatformError is caught; any other exception passes out to the caller.
  try {
    call();
  } catch (const dvp::PlatformError& e) {
    return e.description();
  }
  return "(accepted)";
}

std::string Probe(const std::string& args, int& status) {
  const fs::path script = SourceRoot() / "tests" / "platform" / "dxf" / "ezdxf_probe.py";
  // Only the script path is quoted here. The args go in as given, so callers wrap paths with
  // Quoted. 2>&1 merges standard error into the returned output.
  dvtest::CommandResult r = dvtest::RunCommand("/usr/bin/python3 '" + script.string() + "' " + args + " 2>&1");
  status = r.status;
  return r.out;
}

bool HaveEzdxf() {
  // -1 means not yet checked, so the Python import runs at most once per process.
  static int have = -1;
  if (have < 0) have = std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0 ? 1 : 0;
  return have == 1;
}

bool Sanitized() {
  const char* s = std::getenv("DV_SANITIZED");
  return s && std::string(s) == "1";
}

std::string Quoted(const fs::path& p) {
  std::string q(1, '\'');
  q.append(p.string()).push_back('\'');
  return q;
}

void DrawExport(dvp::cad::DrawingApplication& app) {
  auto doc = app.ActiveDocument();
  doc->SetVariable("PDMODE", 35);
  doc->SetVariable("PDSIZE", 0.25);
  auto layer = doc->GetLayers()->Add("Dorvane1");
  doc->SetActiveLayer(layer);
  auto color = app.GetInterfaceObject("AutoCAD.AcCmColor.16");
  color->SetRGB(255, 128, 0);
  layer->SetTrueColor(*color);
  auto ms = doc->GetModelSpace();
  ms->AddPoint({1.5, 2.25, 0.1});
  ms->AddPoint({-3, 4e6, 1.0 / 3.0});
  ms->Add3DPoly({1.5, 2.25, 0.1, -3, 4e6, 1.0 / 3.0, 7, 8, 9});
  auto text_layer = doc->GetLayers()->Add("DvText1");
  doc->SetActiveLayer(text_layer);
  ms->AddText("P1  1.50  2.25", {1.75, 2.5, 0.1}, 0.25);
  ms->AddText("Stra\xC3\x9F" "e \xCE\xA9", {1.75, 2.0, 0.1}, 0.25);   // Omega is outside ANSI_1252
  ms->AddPolyfaceMesh({0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 2, 3, 3, 1, 2, 4, 4, 2, 3, 4, 4, 1, 3, 4, 4})
      ->Update();
}

// A record whose second tag is code 2 "HEADER" is the header, where only the value after $HANDSEED
// is read, as the seed. In every other record, each code 5 or 105 value that parses as a handle is
// collected.
Handles HandlesOf(const std::string& bytes) {
  Handles h;
  const auto file = dvp::dxf::ParseTags(bytes);
  for (const auto& rec : file.records) {
    const bool header = rec.size() > 1 && rec[1].code == 2 && dvp::dxf::Trim(rec[1].value) == "HEADER";
    for (size_t i = 0; i < rec.size(); ++i) {
      std::uint64_t v = 0;
      if (header && rec[i].code == 9 && dvp::dxf::Trim(rec[i].value) == "$HANDSEED" && i + 1 < rec.size())
        dvp::dxf::ParseHandle(rec[i + 1].value, h.seed);
      else if (!header && (rec[i].code == 5 || rec[i].code == 105) && dvp::dxf::ParseHandle(rec[i].value, v))
        h.used.push_back(v);
    }
  }
  return h;
}

}  // namespace dxftest
