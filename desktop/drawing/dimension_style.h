// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The dimension variables the drawing window needs to draw dimensions and leaders that come
// without their picture (a block): sizes, text placement, number format, arrowheads. They come
// from the defaults of the drawing's measurement system, its header ($DIMASZ ...), the named
// dimension style and the entity's own overrides, in that order.
#include <string>
#include <string_view>
#include <unordered_map>

namespace dvq::drawing {

struct DimStyle {
  double scale = 1;             // DIMSCALE: all sizes below are multiplied by it
  double arrow_size = 0.18;     // DIMASZ
  double ext_offset = 0.0625;   // DIMEXO: gap between the object and an extension line
  double ext_extend = 0.18;     // DIMEXE: extension lines beyond the dimension line
  double text_height = 0.18;    // DIMTXT
  double text_gap = 0.09;       // DIMGAP
  double tick_size = 0;         // DIMTSZ: ticks instead of arrowheads when above 0
  double linear_factor = 1;     // DIMLFAC
  int text_above = 0;           // DIMTAD: 0 centred on the dimension line, else above it
  int decimals = 4;             // DIMDEC
  int angle_decimals = 0;       // DIMADEC
  int zero_suppression = 0;     // DIMZIN: 8 drops trailing zeros
  char decimal_separator = '.'; // DIMDSEP
  std::string post;             // DIMPOST: "<>" stands for the measurement
  std::string arrow_block;      // DIMBLK: block name; empty for the closed filled arrowhead
  std::string leader_arrow_block;   // DIMLDRBLK
  std::string arrow_block1, arrow_block2;   // DIMBLK1, DIMBLK2 (when DIMSAH is on)
  bool separate_arrows = false; // DIMSAH

  // The defaults of a drawing in inches (metric false) or millimetres.
  static DimStyle Defaults(bool metric);

  // Sets the variable with group code `code` (as in a DIMSTYLE record and in the DSTYLE
  // overrides of an entity) from its text; `block_names` turns handles of arrowhead blocks into
  // names. Unknown codes and values that do not parse are ignored.
  void Set(int code, std::string_view value, const std::unordered_map<std::string, std::string>& block_names);
  // The same for a header variable ("$DIMASZ").
  void SetHeader(std::string_view name, std::string_view value);

  // `value` as the dimension text shows it: multiplied by DIMLFAC (lengths), rounded to DIMDEC
  // (or DIMADEC for angles, in degrees), trailing zeros dropped under DIMZIN 8, DIMDSEP as the
  // decimal separator, inside DIMPOST.
  std::string Format(double value, bool angle) const;
};

}  // namespace dvq::drawing
