// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the elevation texts of a contour go: spread evenly along the line, each turned along
// the line at its place and kept upright.
#include <string>
#include <vector>

#include "dvt/contours.h"

namespace dvt {

struct LabelPlacement {
  double x = 0, y = 0;   // middle of the text
  double angle = 0;      // direction of the text in radians, in (-pi/2, pi/2]: never upside down
};

// Labels for one contour: round(length / spacing) of them (at least one), evenly spaced, the
// first half a space from the start (a closed line has no start, the spacing is kept all
// round). Each is turned along the chord over `text_width` centred on it, so a text follows
// the line rather than one short segment. A contour shorter than twice `text_width` gets no
// label. `spacing` and `text_width` are in drawing units; a spacing that is not positive gives
// one label at the middle.
std::vector<LabelPlacement> PlaceLabels(const Contour& contour, double spacing, double text_width);

// The text of a level: with as many decimals as the interval has (interval 0.5: "212.0",
// "212.5"; interval 2: "212"), a point as decimal separator, never in exponent form.
std::string FormatLevel(double level, double interval);

}  // namespace dvt
