// SPDX-License-Identifier: GPL-3.0-or-later
// The DXF reader (ASCII and binary), and the read-add-write round trip of an export: open a
// drawing, add two new layers, a point, a text, a 3-D polyline and a polyface mesh, write it and
// read it back. A drawing may be refused (PlatformError); one that is accepted must never be
// broken by the additions: what is written reads back in the same form, with nothing left to
// mend, keeps every layer (a well-formed drawing stays well-formed), and new handles never wrap
// or take a handle the drawing already uses. The tags of a binary file write back as its bytes.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "dvp/error.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tags.h"
#include "fuzz_support.h"

namespace {

using dvp::dxf::Drawing;
using dvp::dxf::TagFile;

std::string Kind(const dvp::dxf::Record& r) {
  return r.empty() || r[0].code != 0 ? std::string() : std::string(dvp::dxf::Trim(r[0].value));
}

// Sections and tables all closed, none opened inside another of its kind, EOF last.
bool WellFormed(const TagFile& f) {
  bool inSection = false, inTable = false;
  for (std::size_t i = 0; i < f.records.size(); ++i) {
    const std::string k = Kind(f.records[i]);
    if (k == "SECTION") {
      if (inSection) return false;
      inSection = true;
    } else if (k == "ENDSEC") {
      if (!inSection || inTable) return false;
      inSection = false;
    } else if (k == "TABLE") {
      if (!inSection || inTable) return false;
      inTable = true;
    } else if (k == "ENDTAB") {
      if (!inTable) return false;
      inTable = false;
    } else if (k == "EOF") {
      return !inSection && i + 1 == f.records.size();
    }
  }
  return false;
}

// Entity and table handles (group 5, and 105 of DIMSTYLE records). The header's variables sit
// in its SECTION record, where group 5 is $HANDSEED, the next free handle, and not a handle.
std::set<std::uint64_t> Handles(const TagFile& f) {
  std::set<std::uint64_t> hs;
  for (const auto& r : f.records)
    for (const auto& t : r) {
      if (Kind(r) == "SECTION") break;
      std::uint64_t h = 0;
      if ((t.code == 5 || t.code == 105) && dvp::dxf::ParseHandle(t.value, h)) hs.insert(h);
    }
  return hs;
}

std::vector<std::string> Layers(const Drawing& d) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < d.LayerCount(); ++i) names.push_back(d.LayerName(i));
  return names;
}

// The first "PrefixN" that no layer has, without regard to case (CAD layer names ignore it).
std::string FreeName(const Drawing& d, const std::string& prefix) {
  for (int n = 1;; ++n) {
    const std::string name = prefix + std::to_string(n);
    if (!d.FindLayer(name)) return name;
  }
}

// What the export adds to a drawing.
void AddAsTheExportDoes(Drawing& d) {
  const std::size_t points = d.AddLayer(FreeName(d, "Dorvane"));
  d.SetLayerColor(points, 255, 255, 0);
  d.SetActiveLayer(points);
  d.SetVariable("PDMODE", 70, "35");
  d.AddPoint({1.5, 2.25, -3});
  d.Add3DPolyline({0, 0, 0, 1, 0, 1, 1, 1, 2});
  d.AddPolyfaceMesh({0, 0, 0, 1, 0, 1, 1, 1, 2, 0, 1, 1}, {1, 2, 3, 0, 1, -3, 4, 0});
  const std::size_t texts = d.AddLayer(FreeName(d, "DvText"));
  d.SetActiveLayer(texts);
  d.AddText("P1 B\xC3\xB6schung \xE6\xB5\x8B", {1.5, 2.25, -3}, 0.5);
  // The terrain surface's faces, a contour at its elevation and its label.
  const std::size_t surface = d.AddLayer(FreeName(d, "DvSurface"));
  d.SetActiveLayer(surface);
  d.Add3DFace({0, 0, 1, 2, 0, 1.5, 0, 2, 2, 0, 2, 2});
  d.Add2DPolyline({0, 0.5, 1, 0.5, 1.5, 1.25}, 1.25, false);
  d.AddMiddleText("1.25", {1, 0.5, 1.25}, 0.2, 0.4636476);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = dvfuzz::AsText(data, size);
  try {
    const TagFile tags = dvp::dxf::ParseTags(text);
    if (tags.form != dvp::dxf::Form::Ascii && dvp::dxf::SerializeTags(tags) != text)
      dvfuzz::Fail("the tags of a binary file do not write back as its bytes");
  } catch (const dvp::PlatformError&) {
  }
  std::optional<Drawing> drawing;
  try {
    drawing.emplace(Drawing::FromText(text));
  } catch (const dvp::PlatformError&) {
    return 0;   // refused with a message
  }
  Drawing& d = *drawing;
  // What the export and the summary ask of a drawing they accepted.
  const std::vector<std::string> before = Layers(d);
  (void)d.Version();
  (void)d.ActiveLayerName();
  (void)d.Variable("HANDSEED");
  for (std::size_t i = 0; i < d.LayerCount(); ++i) (void)d.LayerColorIndex(i), (void)d.LayerTrueColor(i);

  const TagFile original = dvp::dxf::ParseTags(text);
  const std::uint64_t firstNew = d.NextHandle();
  // Near 2^64 the drawing gives new handles from the free range below its seed instead; the
  // check of handles after the seed below does not hold there (a unit test covers that case).
  if (firstNew > UINT64_MAX - 1000) return 0;
  std::string written;
  try {
    AddAsTheExportDoes(d);
    written = d.ToText();
  } catch (const dvp::PlatformError&) {
    return 0;   // the additions were refused with a message
  }
  const std::uint64_t endNew = d.NextHandle();
  if (endNew <= firstNew) dvfuzz::Fail("new handles wrapped around");
  for (std::uint64_t h : Handles(original))
    if (h >= firstNew && h < endNew) dvfuzz::Fail("new handle " + dvp::dxf::FormatHandle(h) + " is already used");

  std::optional<Drawing> again;
  try {
    again.emplace(Drawing::FromText(written));   // our own output: must be readable
  } catch (const dvp::PlatformError& e) {
    dvfuzz::Fail("the written drawing is refused: " + e.description());
  }
  if (!again->Mended().empty()) dvfuzz::Fail("the written drawing needs mending: " + again->Mended()[0]);
  if (again->Binary() != d.Binary()) dvfuzz::Fail("the drawing changed its form");
  if (WellFormed(original) && !WellFormed(dvp::dxf::ParseTags(written)))
    dvfuzz::Fail("the additions broke the drawing's structure");
  const std::vector<std::string> after = Layers(*again);
  if (after.size() != before.size() + 3) dvfuzz::Fail("layers before and after differ in number");
  for (std::size_t i = 0; i < before.size(); ++i)
    if (after[i] != before[i]) dvfuzz::Fail("layer " + before[i] + " came back as " + after[i]);
  return 0;
}
