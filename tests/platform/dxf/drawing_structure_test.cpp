// SPDX-License-Identifier: GPL-3.0-or-later
// One reading of a drawing's structure: the export (the CAD application opening the drawing) and
// the drawing window read every case alike, in ASCII and in binary: both read it, or both refuse
// it with the same reason. What is read past is written back mended by the export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "drawing/dxf_scene.h"
#include "dvp/drawing_app.h"
#include "dvp/error.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tags.h"
#include "test_support.h"

using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// "Invalid DXF file: ..." of a refusal, or "(read)".
std::string Reason(const std::function<void()>& read) {
  try {
    read();
  } catch (const dvp::PlatformError& e) {
    const auto at = e.description().find("Invalid DXF file: ");
    return at == std::string::npos ? e.description() : e.description().substr(at);
  }
  return "(read)";
}

// The same tags in binary, by our own writer: 1-byte codes before R13, as other readers expect.
std::string InBinary(const std::string& ascii) {
  auto file = dvp::dxf::ParseTags(ascii);
  const bool r13 = ascii.find("AC1015") != std::string::npos;
  file.form = r13 ? dvp::dxf::Form::Binary : dvp::dxf::Form::BinaryR12;
  file.bom = false;
  for (auto& rec : file.records)
    for (auto& t : rec) t.raw_code.clear();
  return dvp::dxf::SerializeTags(file);
}

const std::string kHeader = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$PDMODE\n70\n3\n0\nENDSEC\n";
const std::string kLayers = "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nLAYER\n2\nWalls\n70\n0\n62\n1\n6\nCONTINUOUS\n";
const std::string kTables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n2\n" + kLayers + "0\nENDTAB\n0\nENDSEC\n";
const std::string kEntities =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n";
const std::string kEof = "0\nEOF\n";
const std::string kSound = kHeader + kTables + kEntities + kEof;

// An R2000 LAYER table whose entries name their table (handle 2) as owner.
const std::string kModernNoHead =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$HANDSEED\n5\n30\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n"
    "0\nLAYER\n5\n10\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\n0\n70\n0\n62\n7\n6\nContinuous\n"
    "0\nLAYER\n5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n2\nWalls\n70\n0\n62\n1\n6\nContinuous\n"
    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n";

struct Case {
  const char* name;
  std::string text;
  std::string reason;        // "" when both read it
  std::string mended = "";   // what the reading mended (ASCII lines)
};

std::vector<Case> Cases() {
  std::string cut = kSound.substr(0, kSound.find("0\nLINE"));
  return {
      {"sound", kSound, ""},
      {"stray ENDSEC after the HEADER", kHeader + "0\nENDSEC\n" + kTables + kEntities + kEof, "",
       "an ENDSEC at line 15 that closed no section was left out"},
      {"ENDSEC inside the HEADER",
       "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n9\n$PDMODE\n70\n3\n0\nENDSEC\n" + kTables + kEntities + kEof,
       "", "an ENDSEC at line 15 that closed no section was left out"},
      {"LAYER entries without their TABLE head",
       kHeader + "0\nSECTION\n2\nTABLES\n" + kLayers + "0\nENDTAB\n0\nENDSEC\n" + kEntities + kEof, "",
       "the LAYER table closed at line 39 had no TABLE head: one was put before its 2 entries"},
      {"R2000 LAYER entries without their TABLE head", kModernNoHead, "",
       "the LAYER table closed at line 55 had no TABLE head: one was put before its 2 entries"},
      {"stray ENDTAB", kHeader + kTables.substr(0, kTables.size() - 9) + "0\nENDTAB\n0\nENDSEC\n" + kEntities + kEof, "",
       "an ENDTAB at line 47 that closed no table was left out"},
      {"entries of two kinds without their TABLE",
       kHeader + "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nA\n0\nLTYPE\n2\nB\n0\nENDTAB\n0\nENDSEC\n" + kEntities + kEof,
       "Invalid DXF file: ENDTAB without a TABLE at line 27, after records of several kinds (LAYER, LTYPE)"},
      {"header-without-endsec.dxf", dxftest::DamagedDrawing("header-without-endsec.dxf"),
       "Invalid DXF file: the HEADER section (line 1) does not end: no ENDSEC before the EOF at line 5"},
      {"layer-table-without-endtab.dxf", dxftest::DamagedDrawing("layer-table-without-endtab.dxf"),
       "Invalid DXF file: the LAYER table (line 15) does not end: no ENDTAB before the ENDSEC at line 31"},
      {"cut inside ENTITIES", cut,
       "Invalid DXF file: the file ends inside the ENTITIES section (line 49), without ENDSEC and EOF: it is truncated"},
      {"no EOF", kHeader + kTables + kEntities, "Invalid DXF file: the file has no EOF: it is truncated"},
      {"a SECTION inside another", kHeader.substr(0, kHeader.size() - 9) + kTables + kEntities + kEof,
       "Invalid DXF file: the HEADER section (line 1) does not end: no ENDSEC before the next SECTION at line 13"},
      {"no sections", "999\nmade by hand\n0\nEOF\n", "Invalid DXF file: the file has no sections"},
      {"a value without its code", "0\nSECTION\n2\nHEADER\nx\n", "Invalid DXF file: no group code at line 5"},
  };
}

class DrawingStructure : public dxftest::ScratchTest {};

}  // namespace

TEST_F(DrawingStructure, ExportAndDrawingWindowReadEveryCaseAlike) {
  for (const auto& c : Cases()) {
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " (binary)" : ""));
      std::string bytes = c.text;
      if (binary) {
        if (c.reason.find("group code") != std::string::npos) continue;   // no tags to write in binary
        bytes = InBinary(c.text);
      }
      const fs::path file = dir_ / "drawing.dxf";
      dxftest::WriteFile(file, bytes);
      dvp::cad::DrawingApplication app;
      std::shared_ptr<dvp::cad::Document> doc;
      const std::string by_export = Reason([&] { doc = app.OpenDrawing(file.string()); });
      const std::string by_window = Reason([&] { dvq::drawing::LoadScene(file); });
      EXPECT_EQ(by_export, by_window);
      if (c.reason.empty()) {
        EXPECT_EQ(by_export, "(read)");
        const auto mended = dvp::cad::DrawingMended(doc);
        if (c.mended.empty()) {
          EXPECT_TRUE(mended.empty());
        } else {
          ASSERT_EQ(mended.size(), 1u);
          if (binary) {
            EXPECT_THAT(mended[0], HasSubstr(" at byte "));
          } else {
            EXPECT_EQ(mended[0], c.mended);
          }
        }
      } else if (binary) {
        // The same fault, placed by byte instead of line.
        const auto cut = [](const std::string& r) { return r.substr(0, r.find(" (")).substr(0, r.find(" at ")); };
        EXPECT_EQ(cut(by_export), cut(c.reason));
      } else {
        EXPECT_EQ(by_export, c.reason);
      }
      EXPECT_EQ(dxftest::ReadFile(file), bytes) << "reading leaves the file as it was";
    }
  }
}

// What was read past is written back mended: the result needs no mending, keeps every line of
// the original but the fault, and ezdxf reads it without its recover mode.
TEST_F(DrawingStructure, MendedDrawingsAreWrittenBackWhole) {
  for (const auto& c : Cases()) {
    if (!c.reason.empty() || c.mended.empty()) continue;
    for (const bool binary : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (binary ? " (binary)" : ""));
      const fs::path file = dir_ / (binary ? "mended-bin.dxf" : "mended.dxf");
      dxftest::WriteFile(file, binary ? InBinary(c.text) : c.text);
      dvp::cad::DrawingApplication app;
      auto doc = app.OpenDrawing(file.string());
      doc->SetActiveLayer(doc->GetLayers()->Add("Dorvane1"));
      doc->GetModelSpace()->AddPoint({1, 2, 3});
      doc->Save();
      const std::string written = dxftest::ReadFile(file);
      const auto again = dvp::dxf::Drawing::FromText(written);
      EXPECT_TRUE(again.Mended().empty());
      ASSERT_TRUE(again.FindLayer("Walls"));
      ASSERT_TRUE(again.FindLayer("Dorvane1"));
      const dxftest::Handles h = dxftest::HandlesOf(written);
      EXPECT_EQ(std::set<std::uint64_t>(h.used.begin(), h.used.end()).size(), h.used.size());
      if (!binary) {
        // Every line of the original is there in order, but the two of a dropped ENDSEC or ENDTAB.
        const auto lines = [](const std::string& s) {
          std::vector<std::string> out;
          for (size_t at = 0, nl; at < s.size(); at = nl + 1) {
            nl = s.find('\n', at);
            out.push_back(s.substr(at, nl - at));
          }
          return out;
        };
        // The longest common run of lines: all but the two of a dropped marker and a changed count.
        const auto before = lines(c.text), after = lines(written);
        std::vector<std::vector<size_t>> lcs(before.size() + 1, std::vector<size_t>(after.size() + 1, 0));
        for (size_t a = before.size(); a-- > 0;)
          for (size_t b = after.size(); b-- > 0;)
            lcs[a][b] = dvp::dxf::Trim(before[a]) == dvp::dxf::Trim(after[b]) ? lcs[a + 1][b + 1] + 1
                                                                                 : std::max(lcs[a + 1][b], lcs[a][b + 1]);
        EXPECT_GE(lcs[0][0] + 3, before.size()) << written;
      }
      if (dxftest::HaveEzdxf()) {
        int status = 0;
        const std::string out = dxftest::Probe("strict " + dxftest::Quoted(file), status);
        EXPECT_EQ(out, "strict ok\n");
      }
    }
  }
}
