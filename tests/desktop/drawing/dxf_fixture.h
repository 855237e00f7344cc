// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small DXF drawings for the drawing window's tests, written as "code|value|code|value|...".
#include <string>
#include <string_view>

namespace dvtest {

// "0|LINE|8|0" -> the DXF lines "  0", "LINE", "  8", "0".
inline std::string Tags(std::string_view pipe) {
  std::string out;
  // Parts alternate between codes and values, starting with a code.
  bool code = true;
  size_t start = 0;
  // Using <= lets a trailing bar give a final empty part, so "0|" becomes "  0\n\n".
  while (start <= pipe.size()) {
    size_t bar = pipe.find('|', start);
    std::string_view part = pipe.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    // Codes are right-aligned to width 3 ("8" becomes "  8", "10" becomes " 10", "370" stays), and
    // values are never padded.
    if (code && part.size() < 3) out.append(3 - part.size(), ' ');
    out.append(part);
    out += '\n';
    code = !code;
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return out;
}

// Text() writes the sections in a fixed order: HEADER, TABLES with one LAYER table, BLOCKS, then
// ENTITIES. Each field is tag text without a leading or trailing bar.
struct Dxf {
  std::string header = "9|$ACADVER|1|AC1018";   // HEADER tags
  std::string layers;                           // LAYER records
  std::string blocks;                           // BLOCK ... ENDBLK
  std::string entities;

  std::string Text() const {
    std::string s = Tags("0|SECTION|2|HEADER");
    // Empty fields are skipped, because Tags("") would still write one padded, empty code line.
    if (!header.empty()) s += Tags(header);
    s += Tags("0|ENDSEC|0|SECTION|2|TABLES|0|TABLE|2|LAYER");
    if (!layers.empty()) s += Tags(layers);
    s += Tags("0|ENDTAB|0|ENDSEC|0|SECTION|2|BLOCKS");
    if (!blocks.empty()) s += Tags(blocks);
    s += Tags("0|ENDSEC|0|SECTION|2|ENTITIES");
    if (!entities.empty()) s += Tags(entities);
    s += Tags("0|ENDSEC|0|EOF");
    return s;
  }
};

}  // namespace dvtest
