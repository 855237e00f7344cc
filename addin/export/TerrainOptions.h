// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The terrain surface's options as the export uses them, read from their settings: numbers as
// whole texts (an option that is set but no number is refused with a message that names it,
// never read as a guess), the breakline codes as a list.
#include <optional>
#include <string>
#include <vector>

namespace dv {

struct TerrainOptions {
  std::optional<double> maxEdge;        // none: every triangle stays
  std::vector<std::string> breaklineCodes;
  std::optional<double> interval;       // none: no contours
  int majorEvery = 5;
  std::optional<double> datum;          // none: no volumes
  std::string landXmlFile;              // empty: none written
  bool faces3D = false;                 // 3DFACE entities instead of polyface meshes
};

// The number a whole text gives ("12.5", "-3", " 7 "; "." as decimal separator whatever the
// locale); nullopt for an empty text, a text with anything else in it, or no finite number.
std::optional<double> NumberOf(const std::string& text);

// The codes of a comma list, each without the blanks around it; empty entries are left out.
std::vector<std::string> SplitCodes(const std::string& list);

// What is wrong with the texts of the options (as the Surface dialog's boxes hold them), in the
// words of the message that refuses them ("Invalid maximum edge"); empty when they are usable.
// `control` names the box at fault.
std::string CheckTerrainTexts(const std::string& maxEdge, const std::string& interval, const std::string& majorEvery,
                              const std::string& datum, std::string* control = nullptr);

// The options from the settings (MaxEdge, BreaklineCodes, ContourInterval, MajorEvery, Datum,
// LandXmlFile, TinFaces). False with `problem` set when one of them cannot be used.
bool ReadTerrainOptions(TerrainOptions& options, std::string& problem);

}  // namespace dv
