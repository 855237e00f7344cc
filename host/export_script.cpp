// SPDX-License-Identifier: GPL-3.0-or-later
// Export requests as the actions a user would take in the windows.
#include "dvp/ascii.h"
#include "export_script.h"

#include "calc_pipe.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace host {

namespace {

bool IsDecimalText(const std::string& s) {
  // Empty text fails, and so does text with two points. A lone "." or "5." passes, because no
  // digit is required here. ParseTerrainArg adds its own digit checks where it needs them.
  if (s.empty() || std::count(s.begin(), s.end(), '.') > 1) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  // At most six digits (999999 fits an int), so stoi cannot overflow. No sign is accepted, so
  // negative values cannot be given. Leading zeros are allowed: "007" reads as 7.
  if (s.empty() || s.size() > 6 || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out = std::stoi(s);
  return out >= lo && out <= hi;
}

// The terrain surface's options: --max-edge, --breaklines, --contours, --datum, --landxml,
// --faces. ParseTerrainArg takes one with its value; false with `error` when the value is not
// usable.
bool IsTerrainOption(const std::string& arg) {
  static const char* const kNames[] = {"--max-edge", "--breaklines", "--contours", "--datum", "--landxml", "--faces"};
  // Only the exact spelling counts; this decides whether ParseExportArgs hands the option to
  // ParseTerrainArg.
  return std::find(std::begin(kNames), std::end(kNames), arg) != std::end(kNames);
}

bool ParseTerrainArg(const std::string& a, const std::string& v, ExportRequest& r, std::string& error) {
  // "none" in any case ("None", "NONE") clears the option by storing "", and ExportScript then
  // empties the box.
  const bool none = dvp::AsciiLower(v) == "none";
  auto positive = [](const std::string& t) {
    // Needs at least one nonzero digit, so "0" and "0.0" are refused while "0.5" and ".5" pass.
    return IsDecimalText(t) && t.find_first_of("123456789") != std::string::npos;
  };
  if (a == "--max-edge") {
    if (!none && !positive(v)) {
      error = "--max-edge takes a length above 0 (digits with at most one '.') or none, not '" + v + "'";
      return false;
    }
    r.maxEdge = none ? "" : v;
  } else if (a == "--breaklines" || a == "--landxml") {
    // Typed into a box of the Surface dialog, where a control character would be a key.
    if (std::any_of(v.begin(), v.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
      error = a + " takes text without control characters";
      return false;
    }
    (a == "--breaklines" ? r.breaklines : r.landxml) = none ? "" : v;
  } else if (a == "--contours") {
    if (none) {
      r.interval = "";
      return true;
    }
    const std::size_t colon = v.find(':');
    // "0.5:10" gives interval "0.5" and major "10". "2" has no colon, so the whole text is the
    // interval and major is "5". "2:" leaves major empty, which ParseInt refuses.
    const std::string interval = v.substr(0, colon), major = colon == std::string::npos ? "5" : v.substr(colon + 1);
    int n = 0;
    if (!positive(interval) || !ParseInt(major, 1, 32767, n)) {
      error = "--contours takes INTERVAL[:MAJOR_EVERY], an interval above 0 and a whole number of levels from 1, "
              "such as 0.5:10, or none; not '" + v + "'";
      return false;
    }
    r.interval = interval;
    // Stored as the parsed number, so "010" is typed as "10".
    r.majorEvery = std::to_string(n);
  } else if (a == "--datum") {
    // One leading '-' is set aside so that the digit check sees "-0.5" as "0.5". A lone "-" leaves
    // nothing and is refused. The value is stored as given, sign included.
    const std::string digits = !v.empty() && v[0] == '-' ? v.substr(1) : v;
    // At least one digit is required here, unlike IsDecimalText alone, so "." and "-." are
    // refused.
    if (!none && (!IsDecimalText(digits) || digits.find_first_of("0123456789") == std::string::npos)) {
      error = "--datum takes an elevation (digits with at most one '.', a '-' in front below zero) or none, not '" +
              v + "'";
      return false;
    }
    r.datum = none ? "" : v;
  } else {
    // Reached only for --faces, since the caller passes only the six terrain options. There is no
    // "none" here; the value is lowercased, so "3DFace" is stored as "3dface".
    const std::string f = dvp::AsciiLower(v);
    if (f != "polyface" && f != "3dface") {
      error = "--faces takes polyface or 3dface";
      return false;
    }
    r.faces = f;
  }
  return true;
}

}  // namespace

bool IsTextInput(const std::string& path) {
  // The extension is compared lowercased, so "PTS.TXT" counts as text. An .xlsx or .csv is not
  // text input.
  std::string ext = dvp::AsciiLower(std::filesystem::path(path).extension().string());
  return ext == ".txt" || ext == ".prn";
}

bool LabelFlags(const std::string& list, std::string& flags, std::string& error) {
  // The flag positions are 0 ids, 1 coords, 2 z, 3 desc. For example, "ids, desc" gives "1001".
  // The flags are reset first, so earlier contents of `flags` never carry over.
  flags = "0000";
  std::stringstream in(list);
  std::string word;
  bool none = false, any = false;
  // Spaces inside each comma part are removed, so " co ords" reads as "coords". An empty part, as
  // in "ids,,z", is refused as an unknown part ''. Repeating a word is harmless.
  while (std::getline(in, word, ',')) {
    word = dvp::AsciiLower(word);
    word.erase(std::remove(word.begin(), word.end(), ' '), word.end());
    if (word == "ids" || word == "id") flags[0] = '1';
    else if (word == "coords" || word == "coordinates") flags[1] = '1';
    else if (word == "z") flags[2] = '1';
    else if (word == "desc" || word == "description" || word == "descriptions") flags[3] = '1';
    else if (word == "none") none = true;
    else {
      error = "--labels: unknown part '" + word + "' (use ids, coords, z, desc or none)";
      return false;
    }
    any = true;
  }
  // An empty list gives no parts at all, so it is refused here.
  if (!any) {
    error = "--labels needs a list (ids, coords, z, desc or none)";
    return false;
  }
  // "none" leaves all flags at '0', so any '1' means another word was given with it.
  if (none && flags != "0000") {
    error = "--labels: 'none' cannot be combined with other parts";
    return false;
  }
  // Both ticked would make the dialog untick one of them (see ExportScript), so the request is
  // refused rather than changed.
  if (flags[1] == '1' && flags[2] == '1') {
    error = "--labels: coords and z exclude each other (coords already include Z)";
    return false;
  }
  return true;
}

const std::vector<OptionSpec>& ExportOptions() {
  // Built once, on the first call, and shared by --help and the parser. The fourth field marks a
  // value as optional: --calc may be given without PIPE.
  static const std::vector<OptionSpec> options{
      {"--calc", "PIPE",
       "instead of INPUT, the active sheet of the document open in the LibreOffice Calc that listens on PIPE "
       "(default dorvane-rori); needs --drawing",
       true},
      {"--drawing", "OUT.dxf",
       "the drawing (default: INPUT's name with .dxf); an existing drawing is added to, a missing one is "
       "created"},
      {"--range", "ADDRESS",
       "the data area of a workbook, such as B:D or $B$2:$D$300 (default: the first three adjacent columns of "
       "the active sheet that hold numbers)"},
      {"--tin", "all|boundary|none|terrain",
       "the surface: all faces or the boundary faces of the 3-D triangulation (at most 10000 points), none, or "
       "the terrain surface (the triangulation in plan, each point at its elevation; up to 32767 points)"},
      {"--labels", "LIST",
       "a comma list of ids, coords (X Y Z), z (Z alone) and desc, or none"},
      {"--decimals", "N", "decimals of the coordinate labels, 0 to 9"},
      {"--scale", "S", "the factor for all coordinates"},
      {"--connect", "", "a 3-D polyline through the points in their order"},
      {"--no-connect", "", "no polyline"},
      {"--layers", "", "new numbered layers for the points and the labels"},
      {"--no-layers", "", "draw on the drawing's current layer"},
      {"--color", "RRGGBB", "the colour of the new layers, in hexadecimal (FFFF00 is yellow)"},
      {"--style", "INDEX",
       "the point figure of the point style dialog, 0 to 19 (column + 5 x row)"},
      {"--size", "S", "the point size, also the height of the labels"},
      {"--displacement", "D", "how far the labels sit from their point"},
      {"--max-edge", "L",
       "terrain surface: leave out every triangle with a side longer than L in plan (none: keep all)"},
      {"--breaklines", "CODE[,CODE...]",
       "terrain surface: the descriptions whose points, in the order of the data area, make breaklines that "
       "the surface keeps as edges (none: no breaklines)"},
      {"--contours", "INTERVAL[:MAJOR_EVERY]",
       "terrain surface: contour lines every INTERVAL, every MAJOR_EVERY-th (default 5) a labelled major "
       "contour (none: no contours)"},
      {"--datum", "Z", "terrain surface: report the volumes above and below the level Z (none: no volumes)"},
      {"--landxml", "OUT.xml", "terrain surface: also write the points and the surface as LandXML 1.2 (none: no file)"},
      {"--faces", "polyface|3dface",
       "terrain surface: draw the triangles as polyface meshes (default) or as 3-D faces, which 2-D CAD programs "
       "draw"},
  };
  return options;
}

bool ParseExportArgs(const std::vector<std::string>& args, ExportRequest& r, std::string& error) {
  ParsedArgs parsed;
  // The generic parser checks the names and values against ExportOptions. Each option below then
  // sets its field, so if an option appears twice in `parsed.options`, the later one wins.
  if (!ParseArgs(args, ExportOptions(), parsed, error)) return false;
  for (const auto& [a, v] : parsed.options) {
    if (a == "--drawing") {
      r.drawing = v;
    } else if (a == "--range") {
      r.range = v;
    } else if (a == "--tin") {
      const std::string t = dvp::AsciiLower(v);
      if (t != "all" && t != "boundary" && t != "none" && t != "terrain") {
        error = "--tin takes all, boundary, none or terrain";
        return false;
      }
      r.tin = t;
    } else if (a == "--labels") {
      std::string flags;
      if (!LabelFlags(v, flags, error)) return false;
      // Only the list is checked here; the text itself is stored, and ExportScript turns it into
      // flags again.
      r.labels = v;
    } else if (a == "--decimals") {
      int n = 0;
      if (!ParseInt(v, 0, 9, n)) {
        error = "--decimals takes one digit, 0 to 9 (what the decimals box accepts)";
        return false;
      }
      r.decimals = n;
    } else if (a == "--scale" || a == "--size" || a == "--displacement") {
      if (!IsDecimalText(v)) {
        error = a + " takes a number of digits with at most one '.' (what the box accepts), not '" + v + "'";
        return false;
      }
      (a == "--scale" ? r.scale : a == "--size" ? r.size : r.displacement) = v;
    } else if (a == "--connect" || a == "--no-connect") {
      r.connect = a == "--connect";
    } else if (a == "--layers" || a == "--no-layers") {
      r.layers = a == "--layers";
    } else if (a == "--color") {
      std::string c = v;
      // "#FFFF00" is accepted as well; the '#' is dropped and the letters keep their case.
      if (c.size() == 7 && c[0] == '#') c.erase(0, 1);
      if (c.size() != 6 || !std::all_of(c.begin(), c.end(), [](char x) { return std::isxdigit(static_cast<unsigned char>(x)); })) {
        error = "--color takes RRGGBB in hexadecimal, such as FFFF00";
        return false;
      }
      r.color = c;
    } else if (a == "--style") {
      int n = 0;
      if (!ParseInt(v, 0, 19, n)) {
        error = "--style takes a point figure 0 to 19";
        return false;
      }
      r.style = n;
    } else if (IsTerrainOption(a)) {
      if (!ParseTerrainArg(a, v, r, error)) return false;
    } else if (a == "--calc") {
      r.calc = CalcPipe(v);
    }
  }
  // Operands are taken in order; a second one is refused.
  for (const std::string& operand : parsed.operands) {
    if (!r.input.empty()) {
      error = "unexpected argument '" + operand + "' (one INPUT only)";
      return false;
    }
    r.input = operand;
  }
  // With --calc, INPUT, --range and the file-type checks below are skipped.
  if (r.calc) {
    // The active sheet of the document open in Calc; it has no file of ours to name the drawing.
    if (!r.input.empty()) {
      error = "--calc exports the active sheet of the document open in Calc; it takes no INPUT";
      return false;
    }
    if (r.drawing.empty()) {
      error = "--calc needs --drawing OUT.dxf";
      return false;
    }
    return true;
  }
  if (r.input.empty()) {
    error = "needs the INPUT file (.xlsx, .csv, .txt or .prn), or --calc";
    return false;
  }
  // A text file has no ranges; this check runs only for an INPUT file.
  if (!r.range.empty() && IsTextInput(r.input)) {
    error = "--range applies to a workbook; a text file is imported whole";
    return false;
  }
  // The default drawing is named after INPUT: "pts.xlsx" becomes "pts.dxf", in the same folder.
  if (r.drawing.empty()) r.drawing = std::filesystem::path(r.input).replace_extension(".dxf").string();
  return true;
}

// Each line is one action for the scripted view. The check boxes are clicked only when the request
// differs from `start`, since a click toggles. "answer" lines come before the click that opens the
// dialog asking for that answer.
std::vector<std::string> ExportScript(const ExportRequest& r, const StartSettings& start,
                                      const std::string& dataArea, bool textImport) {
  std::vector<std::string> s;
  // A box's text replaced as a user would: select it all and delete it, then type the new one.
  // Typed over the selection at once, a leading "." would be refused (the key filter sees the
  // old text's point) and ".5" would become 5.
  auto replaceText = [&s](const std::string& box, const std::string& text) {
    s.push_back("select " + box);
    s.push_back("key " + box + " Backspace");
    s.push_back("type " + box + " " + text);
  };
  s.push_back("# options, as the windows set them");
  bool layers = start.addNewLayer;
  if (r.layers && *r.layers != layers) {
    s.push_back("click chkLayers");
    layers = *r.layers;
  }
  if (r.color) {
    s.push_back("answer color " + *r.color);
    s.push_back("click hovColor");
  }
  if (r.connect && *r.connect != start.connect) s.push_back("click chkConnect");
  if (r.scale) {
    replaceText("txtScale", *r.scale);
  }
  if (r.tin) {
    s.push_back("click hovGlobe");
    // Any value other than all, boundary or terrain picks the "no surface" entry; the parser lets
    // only "none" through to it.
    s.push_back(*r.tin == "all"        ? "menu mnuAll"
                : *r.tin == "boundary" ? "menu mnuBound"
                : *r.tin == "terrain"  ? "menu mnuTerrain"
                                       : "menu mnuNo");
  }
  // The Surface dialog is opened only when a terrain option was given, and is closed with hovOK3.
  if (r.TerrainOptionsGiven()) {
    s.push_back("click hovSurface");
    auto setText = [&](const std::optional<std::string>& value, const char* box) {
      if (!value) return;
      // An empty value ("none") clears the box without typing anything. An option not given leaves
      // its box as it was.
      if (value->empty()) {
        s.push_back(std::string("select ") + box);
        s.push_back(std::string("key ") + box + " Backspace");
      } else {
        replaceText(box, *value);
      }
    };
    setText(r.maxEdge, "txtMaxEdge");
    setText(r.breaklines, "txtBreaklines");
    setText(r.interval, "txtInterval");
    setText(r.majorEvery, "txtMajor");
    setText(r.datum, "txtDatum");
    setText(r.landxml, "txtLandXml");
    // Clicked only when the wanted kind differs from the start: for example, start "polyface" and
    // want "3dface" gives one click.
    if (r.faces && (*r.faces == "3dface") != (start.tinFaces == "3dface")) s.push_back("click chk3DFace");
    s.push_back("click hovOK3");
  }
  if (r.style || r.size || r.displacement) {
    s.push_back("click hovPStyle");
    // The figure index is passed through as given, 0 to 19.
    if (r.style) s.push_back("click Picture1(" + std::to_string(*r.style) + ")");
    if (r.size) {
      replaceText("txtSize", *r.size);
    }
    if (r.displacement) {
      replaceText("txtInsert", *r.displacement);
    }
    s.push_back("click hovOK");
  }
  if (r.labels || r.decimals) {
    s.push_back("click hovPText");
    std::string cur = start.txtOption;
    // The saved option text is padded to four characters, and anything other than '1' counts as
    // unticked. For example "1" becomes "1000" and "1x01" becomes "1001".
    if (cur.size() < 4) cur.append(4 - cur.size(), '0');
    for (char& c : cur) c = c == '1' ? '1' : '0';
    std::string want = cur, error;
    // LabelFlags resets `want` to "0000" before it sets flags. Without --labels, `want` stays
    // equal to `cur`, so only the decimals change. The list was already checked while parsing.
    if (r.labels) LabelFlags(*r.labels, want, error);
    // Unticking first: coordinates and Z alone untick each other when ticked.
    for (int k : {0, 1, 2, 3})
      if (cur[k] == '1' && want[k] == '0') s.push_back("click chkCoords(" + std::to_string(k) + ")"), cur[k] = '0';
    for (int k : {0, 1, 2, 3})
      if (cur[k] == '0' && want[k] == '1') s.push_back("click chkCoords(" + std::to_string(k) + ")"), cur[k] = '1';
    if (r.decimals) {
      replaceText("txtDecimals", std::to_string(*r.decimals));
    }
    s.push_back("click hovOK2");
  }
  s.push_back("# the data area");
  // A text file is chosen through the file dialog; a worksheet gets its range address instead.
  if (textImport) {
    s.push_back("answer file " + dataArea);
    s.push_back("click hovFile");
  } else {
    s.push_back("answer range " + dataArea);
    s.push_back("click hovSet");
  }
  s.push_back("# export");
  // Always the last action, after every option and the data area are set.
  s.push_back("click hovExport");
  return s;
}

}  // namespace host
