// SPDX-License-Identifier: GPL-3.0-or-later
// The user's drawing under faults: drawings whose sections do not close or that were cut off
// are refused whole, handles near the top of their range never repeat, a save keeps the file's
// mode and links and is never half written, and what a drawing holds is listed in UTF-8.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "dvp/drawing_app.h"
#include "dvp/drawing_contents.h"
#include "dvp/error.h"
#include "dxf/dxf_codepage.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tags.h"
#include "test_support.h"

using dvp::PlatformError;
using dvp::cad::DrawingApplication;
using dvp::dxf::Drawing;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

// A complete drawing of our own writer with points, a layer and a mesh.
std::string CompleteDrawing() {
  auto app = dvp::cad::CreateDrawingApplication();
  auto doc = app->ActiveDocument();
  doc->SetActiveLayer(doc->GetLayers()->Add("Survey"));
  auto ms = doc->GetModelSpace();
  for (int i = 0; i < 5; ++i) ms->AddPoint({1.0 * i, 2.0 * i, 0.5 * i});
  ms->AddPolyfaceMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 2, 3, 0});
  fs::path tmp = dxftest::ScratchDir("complete") / "complete.dxf";
  doc->SaveAs(tmp.string());
  return dxftest::ReadFile(tmp);
}

// `text` cut at the start of the first tag "0" that follows `marker` after `skip` more of them.
std::string CutAfter(const std::string& text, const std::string& marker, int skip) {
  size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  for (int k = 0; k <= skip; ++k) at = text.find("\n  0\r\n", at + 1);
  return text.substr(0, at + 1);
}

}  // namespace

TEST(DrawingFaults, DrawingsThatDoNotCloseAreRefusedAndLeftAsTheyWere) {
  const std::string complete = CompleteDrawing();
  std::string no_eof = complete.substr(0, complete.rfind("  0\r\nEOF"));
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  } cases[] = {
      {"header-without-endsec.dxf", dxftest::DamagedDrawing(("header-without-endsec.dxf")),
       "Invalid DXF file: the HEADER section (line 1) does not end: no ENDSEC before the EOF at line 5"},
      {"layer-table-without-endtab.dxf", dxftest::DamagedDrawing(("layer-table-without-endtab.dxf")),
       "Invalid DXF file: the LAYER table (line 15) does not end: no ENDTAB before the ENDSEC at line 31"},
      {"cut inside ENTITIES", CutAfter(complete, "AcDbPoint", 2),
       "the file ends inside the ENTITIES section"},
      {"cut inside TABLES", CutAfter(complete, "AcDbLayerTableRecord", 0), "the file ends inside the TABLES section"},
      {"cut inside OBJECTS", CutAfter(complete, "OBJECTS\r\n", 1), "the file ends inside the OBJECTS section"},
      {"no EOF", no_eof, "the file has no EOF: it is truncated"},
      {"second HEADER inside the first", "0\nSECTION\n2\nHEADER\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n",
       "the HEADER section (line 1) does not end: no ENDSEC before the next SECTION at line 5"},
      {"entries of two kinds without their TABLE",
       "0\nSECTION\n2\nTABLES\n0\nLAYER\n2\nA\n0\nLTYPE\n2\nB\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n",
       "ENDTAB without a TABLE at line 13, after records of several kinds (LAYER, LTYPE)"},
  };
  const fs::path dir = dxftest::ScratchDir("refused");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.text.empty());
    const fs::path file = dir / "drawing.dxf";
    dxftest::WriteFile(file, c.text);
    DrawingApplication app;
    const std::string why = dxftest::Refusal([&] { app.OpenDrawing(file.string()); });
    EXPECT_THAT(why, HasSubstr("Cannot open the drawing '" + file.string() + "': "));
    EXPECT_THAT(why, HasSubstr(c.reason));
    EXPECT_EQ(app.ActiveDocument(), nullptr);
    EXPECT_EQ(dxftest::ReadFile(file), c.text) << "byte for byte as it was";
  }
  // What does close is taken: the complete drawing, a drawing of entities alone, an empty file.
  for (const std::string& fine : {complete, std::string("0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"), std::string()})
    EXPECT_NO_THROW(Drawing::FromText(fine));
}

TEST(DrawingFaults, HandlesNearTheTopOfTheRangeNeverRepeat) {
  const std::string original = dxftest::DamagedDrawing(("handseed-near-max.dxf"));
  const dxftest::Handles before = dxftest::HandlesOf(original);
  ASSERT_EQ(before.seed, 0xFFFFFFFFFFFFFFFEull);
  Drawing d = Drawing::FromText(original);
  d.SetActiveLayer(d.AddLayer("Dorvane1"));
  std::vector<std::uint64_t> made;
  for (int i = 0; i < 4; ++i) made.push_back(d.AddPoint({1.0 * i, 2, 3}));
  made.push_back(d.Add3DPolyline({0, 0, 0, 1, 1, 1, 2, 2, 2}));
  made.push_back(d.AddText("P1", {0, 0, 0}, 1));
  made.push_back(d.AddPolyfaceMesh({0, 0, 0, 1, 0, 0, 0, 1, 0}, {1, 2, 3, 0}));
  const std::string out = d.ToText();

  const dxftest::Handles after = dxftest::HandlesOf(out);
  const std::set<std::uint64_t> unique(after.used.begin(), after.used.end());
  EXPECT_EQ(unique.size(), after.used.size()) << "a handle was given twice";
  // a layer, 4 points, a polyline of 3 vertices with its SEQEND, a text, a mesh of 3 vertices
  // and 1 face with its SEQEND
  EXPECT_EQ(after.used.size(), before.used.size() + 1 + 4 + 5 + 1 + 6);
  EXPECT_GT(after.seed, *unique.rbegin()) << "the seed stays above every handle";
  for (std::uint64_t h : made) EXPECT_NE(h, 0u);

  // With no handle left at all the drawing is refused when it is opened.
  std::string full = original;
  full.replace(full.find("FFFFFFFFFFFFFFFE"), 16, "FFFFFFFFFFFFFFFF");
  const size_t entity = full.find("\n  5\n", full.find("\nENTITIES\n"));
  ASSERT_NE(entity, std::string::npos);
  const size_t value = entity + 5, end = full.find('\n', value);
  full.replace(value, end - value, "FFFFFFFFFFFFFFFF");
  EXPECT_THAT(dxftest::Refusal([&] { Drawing::FromText(full); }), HasSubstr("no handle is free for new objects"));
}

TEST(DrawingFaults, SavesGoThroughLinksKeepTheModeAndRefuseWhatTheyCannotKeep) {
  const fs::path dir = dxftest::ScratchDir("links");
  fs::create_directories(dir / "real");
  const fs::path real = dir / "real" / "site.dxf";
  dxftest::WriteFile(real, CompleteDrawing());
  ::chmod(real.c_str(), 0640);
  fs::create_symlink("real/site.dxf", dir / "site.dxf");

  DrawingApplication app;
  auto doc = app.OpenDrawing((dir / "site.dxf").string());
  doc->GetModelSpace()->AddPoint({7, 8, 9});
  doc->Save();
  EXPECT_TRUE(fs::is_symlink(dir / "site.dxf"));
  EXPECT_THAT(dxftest::ReadFile(real), HasSubstr("\r\n7.0\r\n 20\r\n8.0\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // A second name of the file would keep the old drawing: the save is refused, both unchanged.
  fs::create_hard_link(real, dir / "copy-name.dxf");
  const std::string before = dxftest::ReadFile(real);
  doc->GetModelSpace()->AddPoint({1, 1, 1});
  EXPECT_THAT(dxftest::Refusal([&] { doc->Save(); }),
              HasSubstr("Cannot save the drawing '" + (dir / "site.dxf").string() + "' (a link to '"));
  EXPECT_THROW(dvp::cad::CheckDrawingSavable((dir / "copy-name.dxf").string()), PlatformError);
  EXPECT_FALSE(doc->Saved());
  EXPECT_EQ(dxftest::ReadFile(real), before);
  EXPECT_EQ(dxftest::ReadFile(dir / "copy-name.dxf"), before);
}

// A process killed at any moment of a save leaves the old drawing or the new one.
TEST(DrawingFaults, AKilledSaveLeavesTheOldDrawingOrTheNew) {
  const fs::path dir = dxftest::ScratchDir("killed");
  const fs::path file = dir / "site.dxf";
  // Two drawings big enough that a write takes a while, equal in size so that a mix could hide.
  auto make = [](double z) {
    Drawing d = Drawing::FromText(Drawing::New().ToText());
    for (int i = 0; i < 20000; ++i) d.AddPoint({1.0 * i, 2.0 * i, z});
    return d;
  };
  Drawing a = make(1.5), b = make(2.5);
  const std::string text_a = a.ToText(), text_b = b.ToText();
  ASSERT_EQ(text_a.size(), text_b.size());
  a.SaveTo(file);
  for (int round = 0; round < 4; ++round) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (;;) {
        b.SaveTo(file);
        a.SaveTo(file);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40 + 35 * round));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    const std::string now = dxftest::ReadFile(file);
    EXPECT_TRUE(now == text_a || now == text_b) << "round " << round << ": a mix of " << now.size() << " bytes";
    EXPECT_NO_THROW(DrawingApplication().OpenDrawing(file.string()));
  }
}

TEST(DrawingFaults, ContentsAreListedInUtf8WhateverTheCodePage) {
  const std::string r2000_head =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n9\n$DWGCODEPAGE\n3\nANSI_1252\n0\nENDSEC\n"
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n3\n";
  const std::string tail =
      "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
      "0\nPOINT\n8\n0\n10\n1\n20\n2\n30\n3\n"
      "0\nPOLYLINE\n8\n0\n66\n1\n70\n64\n71\n3\n72\n1\n"
      "0\nVERTEX\n8\n0\n70\n192\n0\nVERTEX\n8\n0\n70\n192\n0\nVERTEX\n8\n0\n70\n192\n"
      "0\nVERTEX\n8\n0\n70\n128\n71\n1\n72\n2\n73\n3\n0\nSEQEND\n8\n0\n"
      "0\nENDSEC\n0\nEOF\n";
  const std::string layers =
      "0\nLAYER\n2\nB\xF6schung\n70\n0\n"            // o umlaut in code page 1252
      "0\nLAYER\n2\n\\U+6D4B\\U+91CF\n70\n0\n"       // held as escapes
      "0\nLAYER\n2\nbad\\U+D800\n70\n0\n";           // half a surrogate pair stands for nothing
  for (const std::string& bom : {std::string(), std::string("\xEF\xBB\xBF")}) {
    const auto c = dvp::cad::DrawingContentsOf(bom + r2000_head + layers + tail);
    EXPECT_EQ(c.layers, (std::vector<std::string>{"B\xC3\xB6schung", "\xE6\xB5\x8B\xE9\x87\x8F", "bad\xEF\xBF\xBD"}));
    EXPECT_EQ(c.entities, (std::map<std::string, long>{{"POINT", 1}, {"POLYFACE", 1}}));
    EXPECT_EQ(c.meshVertices, 3);
    EXPECT_EQ(c.meshFaces, 1);
  }
  // Drawings that store UTF-8 give only UTF-8: bytes that are none become U+FFFD.
  dvp::dxf::TextCodec utf8("AC1021", "ANSI_1252");
  EXPECT_EQ(utf8.Decode("B\xF6schung \xC3\xA9"), "B\xEF\xBF\xBDschung \xC3\xA9");
  EXPECT_EQ(utf8.Decode("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");   // an encoded surrogate
}

// A save whose writes fail part way (here the file size limit; a full disk fails the same way)
// reports the system's reason and leaves the drawing as it was, with no temporary file beside it.
TEST(DrawingFaults, AWriteThatFailsMidwayLeavesTheDrawingAsItWas) {
  const fs::path dir = dxftest::ScratchDir("write-fails");
  const fs::path file = dir / "site.dxf";
  dxftest::WriteFile(file, CompleteDrawing());
  const std::string before = dxftest::ReadFile(file);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{256 * 1024, 256 * 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DrawingApplication app;
    auto doc = app.OpenDrawing(file.string());
    for (int i = 0; i < 20000; ++i) doc->GetModelSpace()->AddPoint({1.0 * i, 2, 3});
    const std::string why = dxftest::Refusal([&] { doc->Save(); });
    const bool said = why == "Cannot save the drawing '" + file.string() + "': File too large";
    ::_exit(said ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the refusal names the drawing and the reason";
  EXPECT_EQ(dxftest::ReadFile(file), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}
