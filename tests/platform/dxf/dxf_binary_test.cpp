// SPDX-License-Identifier: GPL-3.0-or-later
// Binary DXF: drawings that ezdxf writes in binary read as their ASCII twins, come back byte for
// byte when nothing was added and in binary with the additions when something was; hand-made
// layouts of other writers keep their bytes; damaged binary files are refused whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "dvp/drawing_app.h"
#include "dvp/drawing_contents.h"
#include "dvp/error.h"
#include "dxf/dxf_binary.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tags.h"
#include "test_support.h"

using dvp::dxf::Drawing;
using testing::HasSubstr;
namespace fs = std::filesystem;

namespace {

const std::string kSentinel(dvp::dxf::kBinarySentinel);

// Binary tags by hand, in either code layout.
class Bin {
 public:
  explicit Bin(bool one_byte_codes) : one_(one_byte_codes), out_(kSentinel) {}
  Bin& Code(int code) {
    if (!one_) return Raw(code, 2);
    if (code < 255) return Raw(code, 1);
    return Raw(255, 1).Raw(code, 2);
  }
  Bin& Escaped(int code) { return Raw(255, 1).Raw(code, 2); }   // a small code in the 3-byte form
  Bin& Text(const std::string& s) {
    out_ += s;
    out_.push_back('\0');
    return *this;
  }
  Bin& Str(int code, const std::string& s) {
    Code(code);
    out_ += s;
    out_.push_back('\0');
    return *this;
  }
  Bin& Int(int code, long long v, int bytes) { return Code(code).Raw(static_cast<std::uint64_t>(v), bytes); }
  Bin& Real(int code, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return Code(code).Raw(bits, 8);
  }
  Bin& Bits(int code, std::uint64_t bits) { return Code(code).Raw(bits, 8); }
  Bin& Chunk(int code, const std::string& bytes) {
    Code(code);
    out_.push_back(static_cast<char>(bytes.size()));
    out_ += bytes;
    return *this;
  }
  Bin& Raw(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  const std::string& bytes() const { return out_; }

 private:
  bool one_;
  std::string out_;
};

// A small drawing in binary: header, a LAYER table with layer 0, a LINE.
Bin SmallDrawing(bool one_byte_codes, const char* version) {
  Bin b(one_byte_codes);
  b.Str(0, "SECTION").Str(2, "HEADER").Str(9, "$ACADVER").Str(1, version).Str(9, "$HANDSEED").Str(5, "20");
  b.Str(0, "ENDSEC").Str(0, "SECTION").Str(2, "TABLES").Str(0, "TABLE").Str(2, "LAYER").Int(70, 1, 2);
  b.Str(0, "LAYER").Str(2, "0").Int(70, 0, 2).Int(62, 7, 2).Str(6, "CONTINUOUS").Str(0, "ENDTAB");
  b.Str(0, "ENDSEC").Str(0, "SECTION").Str(2, "ENTITIES");
  b.Str(0, "LINE").Str(5, "1A").Str(8, "0").Real(10, 0.1).Real(20, 2).Real(30, 0).Real(11, 1).Real(21, 1).Real(31, 1);
  return b;
}

Bin& Close(Bin& b) { return b.Str(0, "ENDSEC").Str(0, "EOF"); }

class BinaryDxf : public dxftest::ScratchTest {};

}  // namespace

TEST_F(BinaryDxf, EzdxfBinaryDrawingsReadAsTheirAsciiTwins) {
  if (!dxftest::HaveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 has no ezdxf";
  for (const std::string version : {"R12", "R2000"}) {
    SCOPED_TRACE(version);
    Probe("twins " + dxftest::Quoted(dir_) + " " + version);
    const std::string ascii = dxftest::ReadFile(dir_ / (version + ".dxf"));
    const std::string binary = dxftest::ReadFile(dir_ / (version + "-bin.dxf"));
    const auto a = dvp::dxf::ParseTags(ascii), b = dvp::dxf::ParseTags(binary);
    EXPECT_EQ(b.form, version == "R12" ? dvp::dxf::Form::BinaryR12 : dvp::dxf::Form::Binary);
    ASSERT_EQ(a.records.size(), b.records.size());
    std::set<int> types_seen;
    for (size_t r = 0; r < a.records.size(); ++r) {
      ASSERT_EQ(a.records[r].size(), b.records[r].size()) << "record " << r << " " << a.records[r][0].value;
      for (size_t t = 0; t < a.records[r].size(); ++t) {
        const auto& x = a.records[r][t];
        const auto& y = b.records[r][t];
        ASSERT_EQ(x.code, y.code);
        const auto type = dvp::dxf::TypeOfCode(x.code);
        types_seen.insert(static_cast<int>(type));
        if (type == dvp::dxf::ValueType::Double) {
          double dx = 0, dy = 0;
          ASSERT_TRUE(dvp::dxf::ParseDouble(x.value, dx) && dvp::dxf::ParseDouble(y.value, dy)) << y.value;
          EXPECT_EQ(dx, dy) << "group " << x.code;
        } else if (type == dvp::dxf::ValueType::String) {
          EXPECT_EQ(x.value, y.value) << "group " << x.code;
        } else if (type == dvp::dxf::ValueType::Chunk) {
          EXPECT_TRUE(dvp::dxf::EqualsNoCase(x.value, y.value)) << x.value << " " << y.value;
        } else {
          long long ix = 0, iy = 0;
          ASSERT_TRUE(dvp::dxf::ParseInt(x.value, ix) && dvp::dxf::ParseInt(y.value, iy)) << y.value;
          EXPECT_EQ(ix, iy) << "group " << x.code;
        }
      }
    }
    if (version == "R2000") {
      EXPECT_EQ(types_seen.size(), 7u) << "every kind of value was read";
    }
    // What a drawing holds is listed the same from either form.
    const auto ca = dvp::cad::DrawingContentsOf(ascii), cb = dvp::cad::DrawingContentsOf(binary);
    EXPECT_EQ(ca.entities, cb.entities);
    EXPECT_EQ(ca.layers, cb.layers);
  }
}

TEST_F(BinaryDxf, EzdxfBinaryDrawingsKeepEveryObjectAndTakeTheAdditionsInBinary) {
  if (!dxftest::HaveEzdxf()) GTEST_SKIP() << "/usr/bin/python3 has no ezdxf";
  for (const std::string version : {"R12", "R2000"}) {
    SCOPED_TRACE(version);
    Probe("twins " + dxftest::Quoted(dir_) + " " + version);
    const fs::path before = dir_ / (version + "-bin.dxf"), after = dir_ / (version + "-after.dxf");
    const std::string original = dxftest::ReadFile(before);

    // Nothing added: the same bytes.
    dvp::cad::DrawingApplication app;
    app.OpenDrawing(before.string())->Save();
    EXPECT_EQ(dxftest::ReadFile(before), original);

    auto doc = app.OpenDrawing(before.string());
    dxftest::DrawExport(app);
    doc->SaveAs(after.string());
    const std::string written = dxftest::ReadFile(after);
    EXPECT_EQ(written.substr(0, 22), kSentinel) << "a binary drawing stays binary";

    const std::string cmp = Probe("compare " + dxftest::Quoted(before) + " " + dxftest::Quoted(after));
    EXPECT_THAT(cmp, HasSubstr(" problems=0\n"));
    EXPECT_THAT(cmp, HasSubstr("added LAYER=2 POINT=2 POLYLINE=2 SEQEND=2 TEXT=2 VERTEX=11\n"));
    const std::string inspect = Probe("inspect " + dxftest::Quoted(after));
    EXPECT_THAT(inspect, HasSubstr("audit errors=0 fixes=0\n"));
    EXPECT_THAT(inspect, HasSubstr("layer=Dorvane1 at=-3.0,4000000.0,0.3333333333333333\n"));
    EXPECT_THAT(inspect, HasSubstr("text=Stra\xC3\x9F" "e \xCE\xA9\n"));
    EXPECT_THAT(inspect, HasSubstr("var PDSIZE 0.25\n"));
    EXPECT_THAT(inspect, HasSubstr("first-face=(1, 2, 3, 3) last-face=(1, 3, 4, 4)"));

    const dxftest::Handles h = dxftest::HandlesOf(written);
    const std::set<std::uint64_t> unique(h.used.begin(), h.used.end());
    EXPECT_EQ(unique.size(), h.used.size()) << "no handle given twice";
    EXPECT_GT(h.seed, *unique.rbegin());
    // Read again, the drawing needs nothing mended and writes itself back unchanged.
    Drawing again = Drawing::FromText(written);
    EXPECT_TRUE(again.Mended().empty());
    EXPECT_EQ(again.ToText(), written);
  }
}

// Layouts ezdxf does not write but other writers do: codes below 255 in the 3-byte form of an
// R12 file, codes 280-289 with 1-byte values, NaN bits, negative zero, the ends of the integer
// ranges, a Boolean above 1.
TEST_F(BinaryDxf, OtherWritersLayoutsKeepTheirBytes) {
  struct Case {
    const char* name;
    bool one_byte_codes;
    std::function<void(Bin&)> add;
    std::vector<std::pair<int, std::string>> read;   // group and text of the tags after the LINE's
  } cases[] = {
      {"R12 with an escaped layer code and extended data", true,
       [](Bin& b) { b.Escaped(8).Text("0").Str(1001, "APP").Str(1000, "x").Int(1070, -2, 2).Int(1071, -70000, 4); },
       {{8, "0"}, {1001, "APP"}, {1000, "x"}, {1070, "-2"}, {1071, "-70000"}}},
      {"R13 with 1-byte and 2-byte 280s", false,
       [](Bin& b) { b.Int(280, 3, 1).Int(290, 200, 1).Int(280, 4, 2).Int(70, 9, 2).Int(281, -1, 1).Str(1, "end"); },
       {{280, "3"}, {290, "200"}, {280, "4"}, {70, "9"}, {281, "-1"}, {1, "end"}}},
      {"R13 numbers at their edges", false,
       [](Bin& b) {
         b.Bits(40, 0x7FF8000000000123ull).Real(41, -0.0).Real(42, 1e-320).Int(160, INT64_MIN, 8).Int(90, -1, 4);
         b.Chunk(310, std::string("\x00\xFF\x10", 3)).Real(43, INFINITY).Chunk(310, "");
       },
       {{40, "nan(0x7FF8000000000123)"}, {41, "-0"}, {42, "1e-320"}, {160, "-9223372036854775808"}, {90, "-1"},
        {310, "00FF10"}, {43, "inf"}, {310, ""}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bin b = SmallDrawing(c.one_byte_codes, c.one_byte_codes ? "AC1009" : "AC1015");
    c.add(b);
    Close(b);
    const auto file = dvp::dxf::ParseTags(b.bytes());
    const auto& line = file.records.at(file.records.size() - 3);
    ASSERT_EQ(line[0].value, "LINE");
    ASSERT_EQ(line.size(), 9 + c.read.size());
    for (size_t i = 0; i < c.read.size(); ++i) {
      EXPECT_EQ(line[9 + i].code, c.read[i].first);
      EXPECT_EQ(line[9 + i].value, c.read[i].second);
    }
    EXPECT_EQ(dvp::dxf::SerializeTags(file), b.bytes());
    EXPECT_EQ(Drawing::FromText(b.bytes()).ToText(), b.bytes());

    // Additions keep every byte before them and read back as written.
    Drawing d = Drawing::FromText(b.bytes());
    d.SetActiveLayer(d.AddLayer("Dorvane1"));
    d.SetVariable("PDSIZE", 40, "0.5");
    d.AddPoint({1, 2, 3});
    const std::string out = d.ToText();
    const size_t line_at = b.bytes().find(std::string("LINE\0", 5));
    const std::string line_bytes = b.bytes().substr(line_at, b.bytes().size() - line_at - 15);   // to ENDSEC
    EXPECT_NE(out.find(line_bytes), std::string::npos);
    Drawing again = Drawing::FromText(out);
    ASSERT_TRUE(again.FindLayer("Dorvane1"));
    EXPECT_EQ(again.Variable("PDSIZE"), "0.5");
    EXPECT_EQ(again.Variable("CLAYER"), "Dorvane1");
  }
}

// Binary values are kept as text in blocks of their own; an empty chunk before any other such
// value once reached for a block that did not exist yet.
TEST_F(BinaryDxf, EmptyChunkAsTheFirstBinaryValue) {
  Bin b(false);
  b.Str(0, "SECTION").Str(2, "OBJECTS").Chunk(310, "").Chunk(310, "AB").Str(0, "ENDSEC").Str(0, "EOF");
  const auto file = dvp::dxf::ParseTags(b.bytes());
  ASSERT_EQ(file.records.size(), 3u);
  EXPECT_EQ(file.records[0].at(2).value, "");
  EXPECT_EQ(file.records[0].at(3).value, "4142");
  EXPECT_EQ(dvp::dxf::SerializeTags(file), b.bytes());
}

TEST_F(BinaryDxf, DamagedBinaryFilesAreRefusedAndLeftAsTheyWere) {
  Bin whole = SmallDrawing(false, "AC1015");
  Close(whole);
  const std::string sound = whole.bytes();
  const size_t double_at = sound.find(std::string("\x0a\x00", 2), sound.find(std::string("LINE\0", 5)));
  Bin unknown = SmallDrawing(false, "AC1015");
  unknown.Int(2304, 0, 2);
  Close(unknown);
  Bin no_eof = SmallDrawing(true, "AC1009");
  no_eof.Str(0, "ENDSEC");
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"cut in the sentinel", kSentinel.substr(0, 20), "the file ends inside its binary DXF sentinel: it is truncated"},
      {"damaged sentinel", kSentinel.substr(0, 21) + "x" + sound.substr(22), "the binary DXF sentinel is damaged"},
      {"nothing after the sentinel", kSentinel, "the binary DXF file holds nothing after its sentinel: it is truncated"},
      {"cut inside a number", sound.substr(0, double_at + 5),
       "the file ends inside the value of group 10 at byte " + std::to_string(double_at) + ": it is truncated"},
      {"cut inside a text", sound.substr(0, sound.size() - 2),
       "the file ends inside the value of group 0 at byte " + std::to_string(sound.size() - 6) + ": it is truncated"},
      {"a group code no drawing has", unknown.bytes(), "group code 2304 at byte "},
      {"no EOF", no_eof.bytes(), "the file has no EOF: it is truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / "drawing.dxf";
    dxftest::WriteFile(file, c.bytes);
    dvp::cad::DrawingApplication app;
    const std::string why = dxftest::Refusal([&] { app.OpenDrawing(file.string()); });
    EXPECT_THAT(why, HasSubstr("Cannot open the drawing '" + file.string() + "': Invalid DXF file: " + c.reason));
    EXPECT_EQ(app.ActiveDocument(), nullptr);
    EXPECT_EQ(dxftest::ReadFile(file), c.bytes) << "byte for byte as it was";
  }
}
