// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The survey and its surface as a LandXML 1.2 document, as civil design software imports it:
// the points as CgPoints (name = point ID, desc = description) and the surface as a TIN Surface
// with its breaklines as source data. Coordinates are written in the schema's order, northing
// before easting ("Y X Z"), in plain decimal notation that reads back to the same doubles.
#include <span>
#include <string>
#include <vector>

#include "dvt/surface.h"

namespace dvt {

enum class LengthUnit { kMeter, kFoot, kUsSurveyFoot };

struct LandXmlOptions {
  std::string surface_name = "Ground";
  LengthUnit unit = LengthUnit::kMeter;  // declared in Units (metric or imperial)
  // The document's date ("YYYY-MM-DD") and time ("HH:MM:SS"); empty: the local time now.
  std::string date, time;
};

struct LandXmlDocument {
  std::string text;  // the whole document, UTF-8
  // Points whose ID another point already had: written with the name given here, as CgPoint
  // names must be unique. In point order.
  struct Renamed {
    int point = 0;
    std::string name;
  };
  std::vector<Renamed> renamed;
  // Points whose ID or description held bytes that are not UTF-8 or characters that XML cannot
  // hold (control characters): each such character is written as U+FFFD.
  std::vector<int> altered_texts;
  // Points left out because a coordinate is not a finite number.
  std::vector<int> left_out;
};

// `ids` and `descriptions` are per point (as many as surface.point_count(), or empty for none);
// `breaklines` are those the surface was built with. The surface goes in only when it has
// triangles (the schema wants at least one face). Throws std::invalid_argument when `ids` or
// `descriptions` has another size.
LandXmlDocument WriteLandXml(const Surface& surface, std::span<const std::string> ids,
                             std::span<const std::string> descriptions,
                             std::span<const Breakline> breaklines, const LandXmlOptions& options = {});

}  // namespace dvt
