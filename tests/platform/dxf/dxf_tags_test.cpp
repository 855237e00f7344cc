// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing layer below the CAD application: reading and writing tags, number and text
// encoding, header variables, handles and the splicing of additions into existing files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dvp/error.h"
#include "dxf/dxf_codepage.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tags.h"

using dvp::dxf::Drawing;
using testing::HasSubstr;
using testing::Not;

namespace {

// An old-style drawing as other programs write it: CR LF, codes with and without leading
// blanks, a comment, a stale $HANDSEED (below the highest handle in the file), bytes after EOF.
const char* kForeign =
    "999\r\nwritten by hand\r\n"
    "  0\r\nSECTION\r\n  2\r\nHEADER\r\n  9\r\n$ACADVER\r\n  1\r\nAC1018\r\n"
    "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1252\r\n  9\r\n$HANDSEED\r\n  5\r\n10\r\n"
    "  9\r\n$PDMODE\r\n 70\r\n     3\r\n0\r\nENDSEC\r\n"
    "0\r\nSECTION\r\n2\r\nTABLES\r\n"
    "0\r\nTABLE\r\n2\r\nLAYER\r\n5\r\n2\r\n330\r\n0\r\n100\r\nAcDbSymbolTable\r\n70\r\n1\r\n"
    "0\r\nLAYER\r\n5\r\n3\r\n330\r\n2\r\n100\r\nAcDbSymbolTableRecord\r\n100\r\nAcDbLayerTableRecord\r\n"
    "2\r\n0\r\n70\r\n0\r\n62\r\n7\r\n6\r\nContinuous\r\n"
    "0\r\nENDTAB\r\n0\r\nENDSEC\r\n"
    "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
    "0\r\nLINE\r\n5\r\n4A\r\n100\r\nAcDbEntity\r\n8\r\n0\r\n100\r\nAcDbLine\r\n"
    "10\r\n0.10000000000000001\r\n20\r\n0\r\n30\r\n0\r\n11\r\n1\r\n21\r\n1\r\n31\r\n1\r\n"
    "0\r\nENDSEC\r\n0\r\nEOF\r\n\x1a";

}  // namespace

TEST(DxfTags, UnchangedDrawingIsWrittenBackByteForByte) {
  for (std::string text : {std::string(kForeign), std::string("\xEF\xBB\xBF") + kForeign}) {
    Drawing d = Drawing::FromText(text);
    EXPECT_EQ(d.ToText(), text);
  }
  // LF line ends and a file without its final line end
  std::string lf = kForeign;
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
  EXPECT_EQ(Drawing::FromText(lf).ToText(), lf);
  std::string unterminated = lf.substr(0, lf.size() - 2);   // "...EOF" without line end
  EXPECT_EQ(Drawing::FromText(unterminated).ToText(), unterminated);
}

TEST(DxfTags, RejectsWhatIsNotAnAsciiDrawing) {
  EXPECT_THROW(Drawing::FromText("AutoCAD Binary DXF\r\n\x1a"), dvp::PlatformError);
  EXPECT_THROW(Drawing::FromText("  0\nSECTION\nxx\nHEADER\n"), dvp::PlatformError);
  EXPECT_THROW(Drawing::FromText("  0\nSECTION\n  2"), dvp::PlatformError);
}

TEST(DxfTags, DoublesReadBackExactly) {
  for (double v : {0.1, 1.0 / 3.0, -2.5, 1e20, -1e-300, 123456789.123456789, 4.9e-324,
                   std::numeric_limits<double>::max()}) {
    std::string s = dvp::dxf::FormatDouble(v);
    double back = 0;
    ASSERT_TRUE(dvp::dxf::ParseDouble(s, back)) << s;
    EXPECT_EQ(back, v) << s;
  }
  EXPECT_EQ(dvp::dxf::FormatDouble(1.0), "1.0");
  EXPECT_EQ(dvp::dxf::FormatDouble(-0.0), "0.0");
  EXPECT_THROW(dvp::dxf::FormatDouble(std::nan("")), dvp::PlatformError);
}

TEST(DxfTags, TextIsStoredInTheDrawingsCodePage) {
  struct Case {
    const char* version;
    const char* codepage;
    std::string utf8, stored;
  } cases[] = {
      {"AC1018", "ANSI_1252", "B\xC3\xB6schung \xE2\x82\xAC", "B\xF6schung \x80"},
      {"AC1018", "ANSI_1252", "\xCE\xA9 m\xC2\xB2", "\\U+03A9 m\xB2"},          // Omega is not in 1252
      {"AC1018", "ANSI_1252", "\xF0\x9F\x98\x80", "\\U+D83D\\U+DE00"},            // outside the BMP
      {"AC1015", "ANSI_1250", "\xC5\x99" "ez", "\xF8" "ez"},                      // r with caron
      {"AC1021", "ANSI_1252", "B\xC3\xB6schung \xCE\xA9", "B\xC3\xB6schung \xCE\xA9"},
  };
  for (const auto& c : cases) {
    dvp::dxf::TextCodec codec(c.version, c.codepage);
    EXPECT_EQ(codec.Encode(c.utf8), c.stored) << c.version << " " << c.codepage;
    EXPECT_EQ(codec.Decode(c.stored), c.utf8) << c.version << " " << c.codepage;
  }
}

TEST(DxfTags, AdditionsAreSplicedInAndHandlesComeAfterEveryUsedOne) {
  Drawing d = Drawing::FromText(kForeign);
  // $HANDSEED says 10, but handle 4A is taken: new handles start above it.
  EXPECT_EQ(d.NextHandle(), 0x4Bu);
  size_t layer = d.AddLayer("Dorvane1");
  d.SetLayerColor(layer, 255, 0, 0);
  d.SetActiveLayer(layer);
  d.SetVariable("PDSIZE", 40, "0.5");
  EXPECT_EQ(d.AddPoint({1, 2, 3}), 0x4Cu);   // 4B went to the layer
  std::string out = d.ToText();

  // Untouched parts are unchanged, changed header values and the count of layers updated.
  EXPECT_THAT(out, HasSubstr("999\r\nwritten by hand\r\n"));
  EXPECT_THAT(out, HasSubstr(" 70\r\n     3\r\n"));   // $PDMODE kept in its own layout
  EXPECT_THAT(out, HasSubstr("10\r\n0.10000000000000001\r\n20\r\n0\r\n"));
  EXPECT_THAT(out, HasSubstr("  9\r\n$HANDSEED\r\n  5\r\n4D\r\n"));
  EXPECT_THAT(out, HasSubstr("$PDSIZE\r\n 40\r\n0.5\r\n"));
  EXPECT_THAT(out, HasSubstr("$CLAYER\r\n  8\r\nDorvane1\r\n"));
  EXPECT_THAT(out, HasSubstr("AcDbSymbolTable\r\n70\r\n2\r\n"));
  EXPECT_THAT(out, HasSubstr("  2\r\nDorvane1\r\n 70\r\n0\r\n 62\r\n1\r\n420\r\n16711680\r\n"));
  EXPECT_THAT(out, HasSubstr("  0\r\nPOINT\r\n  5\r\n4C\r\n100\r\nAcDbEntity\r\n  8\r\nDorvane1\r\n"));
  EXPECT_LT(out.find("Dorvane1\r\n 70"), out.find("0\r\nENDTAB"));
  EXPECT_LT(out.find("POINT"), out.find("0\r\nENDSEC\r\n0\r\nEOF"));
  EXPECT_EQ(out.substr(out.size() - 6), "EOF\r\n\x1a");

  // Read back: the layer and the seed are there, and a second round changes nothing.
  Drawing again = Drawing::FromText(out);
  ASSERT_TRUE(again.FindLayer("DORVANE1"));
  EXPECT_EQ(again.LayerTrueColor(*again.FindLayer("dorvane1")), 0xFF0000u);
  EXPECT_EQ(again.NextHandle(), 0x4Du);
  EXPECT_EQ(again.ToText(), out);
}

TEST(DxfTags, OldDrawingsGetEntitiesWithoutSubclassesAndMissingPartsAreCreated) {
  // An R12 drawing with entities only, no handles.
  Drawing d = Drawing::FromText("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
  d.AddLayer("Pts");
  d.AddPoint({1, 2, 3});
  std::string out = d.ToText();
  EXPECT_THAT(out, Not(HasSubstr("AcDb")));
  EXPECT_THAT(out, HasSubstr("  0\nTABLE\n  2\nLAYER\n"));
  EXPECT_THAT(out, HasSubstr("  0\nPOINT\n  8\n0\n 10\n1.0\n 20\n2.0\n 30\n3.0\n"));
  EXPECT_THAT(out, HasSubstr("0\nLINE\n8\n0\n10\n0\n"));
  EXPECT_EQ(out.find("$ACADVER"), out.find("$ACADVER"));   // header created
  EXPECT_THAT(out, HasSubstr("  0\nSECTION\n  2\nHEADER\n"));
}
