// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/dimension_style.h"

#include <charconv>
#include <cmath>

#include "dvp/ascii.h"
#include "dxf/dxf_tags.h"

namespace dvq::drawing {

// Supplies the dimension variables that size dimensions and format their text. Defaults gives a
// starting set, Set and SetHeader each overwrite one variable parsed from text, and Format turns a
// measurement into dimension text with the fields set so far. SetHeader maps a header name to the
// group code that Set understands and passes no block names, so a header arrowhead arrives by name
// through code 5. Set leaves a field unchanged when its text does not parse or is out of range, so
// later sources replace only what they can read.
DimStyle DimStyle::Defaults(bool metric) {
  DimStyle d;
  if (metric) {   // the ISO-25 style of a metric drawing
    d.arrow_size = 2.5;
    d.ext_offset = 0.625;
    d.ext_extend = 1.25;
    d.text_height = 2.5;
    d.text_gap = 0.625;
    d.text_above = 1;
    d.decimals = 2;
    d.zero_suppression = 8;
    d.decimal_separator = ',';
  }
  return d;
}

void DimStyle::Set(int code, std::string_view value,
                   const std::unordered_map<std::string, std::string>& block_names) {
  double d = 0;
  long long i = 0;
  // Requiring a finite value rejects "inf" and "nan" text for every code.
  const bool number = dvp::dxf::ParseDouble(value, d) && std::isfinite(d);
  const bool integer = dvp::dxf::ParseInt(value, i) || (number && d == std::floor(d) && std::fabs(d) < 1e9);
  if (integer && !dvp::dxf::ParseInt(value, i)) i = static_cast<long long>(d);
  // Handles are trimmed and upper-cased before lookup, so " 1a " finds the key "1A"; an unknown
  // handle leaves the target as it was.
  auto block = [&](std::string& target) {
    auto it = block_names.find(dvp::AsciiUpper(dvp::dxf::Trim(value)));
    if (it != block_names.end()) target = it->second;
  };
  // Accepts zero, unlike scale at code 40, which must be above 0 because every size is multiplied
  // by it.
  auto positive = [&](double& target) {
    if (number && d >= 0 && d < 1e12) target = d;
  };
  switch (code) {
    case 40: if (number && d > 0 && d < 1e12) scale = d; break;
    case 41: positive(arrow_size); break;
    case 42: if (number && std::fabs(d) < 1e12) ext_offset = d; break;
    case 44: if (number && std::fabs(d) < 1e12) ext_extend = d; break;
    case 140: positive(text_height); break;
    case 147: if (number && std::fabs(d) < 1e12) text_gap = d; break;
    case 142: positive(tick_size); break;
    // Zero is refused; a negative factor is kept.
    case 144: if (number && d != 0 && std::fabs(d) < 1e12) linear_factor = d; break;
    case 77: if (integer) text_above = static_cast<int>(i); break;
    case 271: if (integer && i >= 0 && i <= 8) decimals = static_cast<int>(i); break;
    case 179: if (integer && i >= 0 && i <= 8) angle_decimals = static_cast<int>(i); break;
    case 78: if (integer) zero_suppression = static_cast<int>(i); break;
    // Printable ASCII without the space; 44, for example, gives ','.
    case 278: if (integer && i > 32 && i < 127) decimal_separator = static_cast<char>(i); break;
    case 3: post = std::string(value); break;
    case 173: if (integer) separate_arrows = i != 0; break;
    case 342: block(arrow_block); break;
    case 341: block(leader_arrow_block); break;
    case 343: block(arrow_block1); break;
    case 344: block(arrow_block2); break;
    // SetHeader maps $DIMBLK here; the trimmed name is stored without looking it up in
    // block_names.
    case 5: if (!dvp::dxf::Trim(value).empty()) arrow_block = std::string(dvp::dxf::Trim(value)); break;   // R12: by name
    default: break;
  }
}

void DimStyle::SetHeader(std::string_view name, std::string_view value) {
  // Names are upper-cased before lookup, so "$dimasz" also matches.
  static const std::unordered_map<std::string, int> codes = {
      {"$DIMSCALE", 40}, {"$DIMASZ", 41},  {"$DIMEXO", 42},  {"$DIMEXE", 44},  {"$DIMTXT", 140},
      {"$DIMGAP", 147},  {"$DIMTSZ", 142}, {"$DIMLFAC", 144}, {"$DIMTAD", 77},  {"$DIMDEC", 271},
      {"$DIMADEC", 179}, {"$DIMZIN", 78},  {"$DIMDSEP", 278}, {"$DIMPOST", 3},  {"$DIMSAH", 173},
      {"$DIMBLK", 5}};
  auto it = codes.find(dvp::AsciiUpper(name));
  if (it != codes.end()) Set(it->second, value, {});
}

std::string DimStyle::Format(double value, bool angle) const {
  const int places = angle ? angle_decimals : decimals;
  // Only lengths are scaled by DIMLFAC; angles keep their value.
  if (!angle) value *= linear_factor;
  // A point whatever the process's locale; the drawing's own separator replaces it below.
  char buf[64];
  // Magnitudes of 1e15 and above are written as 0; fixed notation with `places` digits, so 1.5
  // with 4 decimals gives "1.5000".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value) < 1e15 ? value : 0.0,
                                 std::chars_format::fixed, places);
  // A failed conversion gives an empty string.
  std::string s(buf, ec == std::errc() ? end : buf);
  // "-0.00" becomes "0.00", while "-0.01" keeps its sign because '1' is outside "-0.".
  if (s == "-0" || s.rfind("-0.", 0) == 0) {   // a negative value rounded to zero
    bool zero = s.find_first_not_of("-0.") == std::string::npos;
    if (zero) s.erase(0, 1);
  }
  // Only trims when there is a point, so "100" at 0 decimals keeps its zeros; "1.5000" becomes
  // "1.5" and "2.000" becomes "2".
  if ((zero_suppression & 8) && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // Replaced after trimming, which looks for '.'.
  for (char& c : s)
    if (c == '.') c = decimal_separator;
  if (angle) s += "\u00b0";
  if (post.empty()) return s;
  const size_t at = post.find("<>");
  // Only the first "<>" is replaced: post "<> mm" gives "1.5 mm"; without "<>" post is appended,
  // "m" giving "1.5m".
  return at == std::string::npos ? s + post : post.substr(0, at) + s + post.substr(at + 2);
}

}  // namespace dvq::drawing
