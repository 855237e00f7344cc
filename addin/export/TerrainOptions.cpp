// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the terrain surface's settings.
#include "export/TerrainOptions.h"

#include <charconv>
#include <cmath>

#include "core/MainMod.h"

namespace dv {

namespace {

// Strips only blanks and tabs from both ends; an all-blank text gives empty, and "  7 " gives "7"
// (first 2, last 2, length 1).
std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// False for no number as well as for zero or a negative one.
bool Positive(const std::optional<double>& v) { return v && *v > 0; }

}  // namespace

std::optional<double> NumberOf(const std::string& text) {
  const std::string t = Trimmed(text);
  if (t.empty()) return std::nullopt;
  double v = 0;
  // Fixed format reads no exponent and ignores the locale; from_chars also refuses a leading '+'.
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
  // The end-pointer check refuses trailing text, so "12m" is no number rather than 12.
  if (r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// " A, ,B," gives "A" and "B": blank entries are trimmed to empty and dropped, including the one
// after a final comma.
std::vector<std::string> SplitCodes(const std::string& list) {
  std::vector<std::string> codes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    std::string code = Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!code.empty()) codes.push_back(std::move(code));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

std::string CheckTerrainTexts(const std::string& maxEdge, const std::string& interval, const std::string& majorEvery,
                              const std::string& datum, std::string* control) {
  // The box name is stored only when the caller asked for it; the message is returned either way.
  auto fault = [&](const char* box, const char* message) {
    if (control) *control = box;
    return std::string(message);
  };
  if (!Trimmed(maxEdge).empty() && !Positive(NumberOf(maxEdge))) return fault("txtMaxEdge", "Invalid maximum edge");
  if (!Trimmed(interval).empty() && !Positive(NumberOf(interval)))
    return fault("txtInterval", "Invalid contour interval");
  // Unlike the other boxes, an empty step is refused: it must be a whole number from 1 to 32767,
  // so "2.5" or "0" fails.
  const auto major = NumberOf(majorEvery);
  if (!major || *major < 1 || *major > 32767 || std::floor(*major) != *major)
    return fault("txtMajor", "Invalid major contour step");
  if (!Trimmed(datum).empty() && !NumberOf(datum)) return fault("txtDatum", "Invalid datum");
  return {};
}

bool ReadTerrainOptions(TerrainOptions& o, std::string& problem) {
  // Reset first, so settings left empty keep their defaults rather than earlier values.
  o = TerrainOptions{};
  if (!Trimmed(MaxEdge).empty()) {
    o.maxEdge = NumberOf(MaxEdge);
    if (!Positive(o.maxEdge)) {
      problem = "the maximum edge '" + MaxEdge + "' is not a positive number";
      return false;
    }
  }
  o.breaklineCodes = SplitCodes(BreaklineCodes);
  if (!Trimmed(ContourInterval).empty()) {
    o.interval = NumberOf(ContourInterval);
    if (!Positive(o.interval)) {
      problem = "the contour interval '" + ContourInterval + "' is not a positive number";
      return false;
    }
  }
  // MajorEvery is already a whole number; only its lower bound is checked here.
  if (MajorEvery < 1) {
    problem = "major contours every " + std::to_string(MajorEvery) + " levels: the step must be 1 or more";
    return false;
  }
  o.majorEvery = MajorEvery;
  if (!Trimmed(Datum).empty()) {
    o.datum = NumberOf(Datum);
    if (!o.datum) {
      problem = "the datum '" + Datum + "' is not a number";
      return false;
    }
  }
  o.landXmlFile = Trimmed(LandXmlFile);
  // 3DFACE output only when TinFaces equals kFaces3DFace; any other value gives polyface meshes.
  o.faces3D = TinFaces == kFaces3DFace;
  return true;
}

}  // namespace dv
