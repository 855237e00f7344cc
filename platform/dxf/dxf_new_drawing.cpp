// SPDX-License-Identifier: GPL-3.0-or-later
// The empty drawing behind "new drawing": a complete, minimal 2004-format (AC1018) file with the
// standard tables, model and paper space, and the root dictionary.
#include "dxf/dxf_drawing.h"

#include "dv/product.h"

namespace dvp::dxf {

namespace {

// Pairs of group code and value, one per line. Handles 1..1D are taken; $HANDSEED is the next.
constexpr const char* kEmptyDrawing[] = {
    // clang-format off
    "0", "SECTION", "2", "HEADER",
    "9", "$ACADVER", "1", "AC1018",
    "9", "$ACADMAINTVER", "70", "0",
    "9", "$DWGCODEPAGE", "3", "ANSI_1252",
    "9", "$INSBASE", "10", "0.0", "20", "0.0", "30", "0.0",
    "9", "$EXTMIN", "10", "1e+20", "20", "1e+20", "30", "1e+20",
    "9", "$EXTMAX", "10", "-1e+20", "20", "-1e+20", "30", "-1e+20",
    "9", "$LIMMIN", "10", "0.0", "20", "0.0",
    "9", "$LIMMAX", "10", "420.0", "20", "297.0",
    "9", "$REGENMODE", "70", "1",
    "9", "$CLAYER", "8", "0",
    "9", "$PDMODE", "70", "0",
    "9", "$PDSIZE", "40", "0.0",
    "9", "$HANDSEED", "5", "1E",
    "0", "ENDSEC",
    "0", "SECTION", "2", "CLASSES",
    "0", "ENDSEC",
    "0", "SECTION", "2", "TABLES",
    "0", "TABLE", "2", "VPORT", "5", "2", "330", "0", "100", "AcDbSymbolTable", "70", "1",
    "0", "VPORT", "5", "B", "330", "2", "100", "AcDbSymbolTableRecord",
    "100", "AcDbViewportTableRecord", "2", "*Active", "70", "0",
    "10", "0.0", "20", "0.0", "11", "1.0", "21", "1.0", "12", "0.0", "22", "0.0",
    "13", "0.0", "23", "0.0", "14", "10.0", "24", "10.0", "15", "10.0", "25", "10.0",
    "16", "0.0", "26", "0.0", "36", "1.0", "17", "0.0", "27", "0.0", "37", "0.0",
    "40", "1000.0", "41", "1.34", "42", "50.0", "43", "0.0", "44", "0.0", "50", "0.0", "51", "0.0",
    "71", "0", "72", "1000", "73", "1", "74", "3", "75", "0", "76", "0", "77", "0", "78", "0",
    "0", "ENDTAB",
    "0", "TABLE", "2", "LTYPE", "5", "3", "330", "0", "100", "AcDbSymbolTable", "70", "3",
    "0", "LTYPE", "5", "C", "330", "3", "100", "AcDbSymbolTableRecord",
    "100", "AcDbLinetypeTableRecord", "2", "ByBlock", "70", "0", "3", "", "72", "65", "73", "0",
    "40", "0.0",
    "0", "LTYPE", "5", "D", "330", "3", "100", "AcDbSymbolTableRecord",
    "100", "AcDbLinetypeTableRecord", "2", "ByLayer", "70", "0", "3", "", "72", "65", "73", "0",
    "40", "0.0",
    "0", "LTYPE", "5", "E", "330", "3", "100", "AcDbSymbolTableRecord",
    "100", "AcDbLinetypeTableRecord", "2", "Continuous", "70", "0", "3", "Solid line", "72", "65",
    "73", "0", "40", "0.0",
    "0", "ENDTAB",
    "0", "TABLE", "2", "LAYER", "5", "4", "330", "0", "100", "AcDbSymbolTable", "70", "1",
    "0", "LAYER", "5", "F", "330", "4", "100", "AcDbSymbolTableRecord",
    "100", "AcDbLayerTableRecord", "2", "0", "70", "0", "62", "7", "6", "Continuous",
    "370", "-3", "390", "1B",
    "0", "ENDTAB",
    "0", "TABLE", "2", "STYLE", "5", "5", "330", "0", "100", "AcDbSymbolTable", "70", "1",
    "0", "STYLE", "5", "10", "330", "5", "100", "AcDbSymbolTableRecord",
    "100", "AcDbTextStyleTableRecord", "2", "Standard", "70", "0", "40", "0.0", "41", "1.0",
    "50", "0.0", "71", "0", "42", "2.5", "3", "txt", "4", "",
    "0", "ENDTAB",
    "0", "TABLE", "2", "VIEW", "5", "6", "330", "0", "100", "AcDbSymbolTable", "70", "0",
    "0", "ENDTAB",
    "0", "TABLE", "2", "UCS", "5", "7", "330", "0", "100", "AcDbSymbolTable", "70", "0",
    "0", "ENDTAB",
    "0", "TABLE", "2", "APPID", "5", "8", "330", "0", "100", "AcDbSymbolTable", "70", "1",
    "0", "APPID", "5", "11", "330", "8", "100", "AcDbSymbolTableRecord",
    "100", "AcDbRegAppTableRecord", "2", "ACAD", "70", "0",
    "0", "ENDTAB",
    "0", "TABLE", "2", "DIMSTYLE", "5", "9", "330", "0", "100", "AcDbSymbolTable", "70", "1",
    "100", "AcDbDimStyleTable", "71", "0",
    "0", "DIMSTYLE", "105", "12", "330", "9", "100", "AcDbSymbolTableRecord",
    "100", "AcDbDimStyleTableRecord", "2", "Standard", "70", "0",
    "0", "ENDTAB",
    "0", "TABLE", "2", "BLOCK_RECORD", "5", "A", "330", "0", "100", "AcDbSymbolTable", "70", "2",
    "0", "BLOCK_RECORD", "5", "13", "330", "A", "100", "AcDbSymbolTableRecord",
    "100", "AcDbBlockTableRecord", "2", "*Model_Space", "340", "1D",
    "0", "BLOCK_RECORD", "5", "14", "330", "A", "100", "AcDbSymbolTableRecord",
    "100", "AcDbBlockTableRecord", "2", "*Paper_Space", "340", "1E",
    "0", "ENDTAB",
    "0", "ENDSEC",
    "0", "SECTION", "2", "BLOCKS",
    "0", "BLOCK", "5", "15", "330", "13", "100", "AcDbEntity", "8", "0",
    "100", "AcDbBlockBegin", "2", "*Model_Space", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0",
    "3", "*Model_Space", "1", "",
    "0", "ENDBLK", "5", "16", "330", "13", "100", "AcDbEntity", "8", "0", "100", "AcDbBlockEnd",
    "0", "BLOCK", "5", "17", "330", "14", "100", "AcDbEntity", "67", "1", "8", "0",
    "100", "AcDbBlockBegin", "2", "*Paper_Space", "70", "0", "10", "0.0", "20", "0.0", "30", "0.0",
    "3", "*Paper_Space", "1", "",
    "0", "ENDBLK", "5", "18", "330", "14", "100", "AcDbEntity", "67", "1", "8", "0",
    "100", "AcDbBlockEnd",
    "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
    "0", "ENDSEC",
    "0", "SECTION", "2", "OBJECTS",
    "0", "DICTIONARY", "5", "1", "330", "0", "100", "AcDbDictionary", "281", "1",
    "3", "ACAD_GROUP", "350", "19", "3", "ACAD_LAYOUT", "350", "1C",
    "3", "ACAD_PLOTSTYLENAME", "350", "1A",
    "0", "DICTIONARY", "5", "19", "330", "1", "100", "AcDbDictionary", "281", "1",
    "0", "ACDBDICTIONARYWDFLT", "5", "1A", "330", "1", "100", "AcDbDictionary", "281", "1",
    "3", "Normal", "350", "1B", "100", "AcDbDictionaryWithDefault", "340", "1B",
    "0", "ACDBPLACEHOLDER", "5", "1B", "330", "1A",
    "0", "DICTIONARY", "5", "1C", "330", "1", "100", "AcDbDictionary", "281", "1",
    "3", "Model", "350", "1D", "3", "Layout1", "350", "1E",
    "@LAYOUT", "1D", "Model", "0", "13",
    "@LAYOUT", "1E", "Layout1", "1", "14",
    "0", "ENDSEC",
    "0", "EOF",
    // clang-format on
};

// A LAYOUT object: plot settings and layout data with the defaults of an unplotted layout.
void AppendLayout(std::string& out, const char* handle, const char* name, const char* tab_order,
                  const char* block_record) {
  // The tags of one LAYOUT object, as pairs of group code and value, with the caller's strings in
  // their slots. Its owner (330) is 1C, the ACAD_LAYOUT dictionary of kEmptyDrawing. The closing
  // 330 names the BLOCK_RECORD the layout belongs to. Only the handle, name, tab order and block
  // record differ between the two layouts of the empty drawing.
  const char* tags[] = {
      // clang-format off
      "0", "LAYOUT", "5", handle, "330", "1C", "100", "AcDbPlotSettings", "1", "", "4", "",
      "6", "", "40", "0.0", "41", "0.0", "42", "0.0", "43", "0.0", "44", "0.0", "45", "0.0",
      "46", "0.0", "47", "0.0", "48", "0.0", "49", "0.0", "140", "0.0", "141", "0.0",
      "142", "1.0", "143", "1.0", "70", "688", "72", "0", "73", "0", "74", "5", "7", "",
      "75", "16", "147", "1.0", "76", "0", "77", "2", "78", "300", "148", "0.0", "149", "0.0",
      "100", "AcDbLayout", "1", name, "70", "1", "71", tab_order,
      "10", "0.0", "20", "0.0", "11", "420.0", "21", "297.0", "12", "0.0", "22", "0.0", "32", "0.0",
      "14", "1e+20", "24", "1e+20", "34", "1e+20", "15", "-1e+20", "25", "-1e+20", "35", "-1e+20",
      "146", "0.0", "13", "0.0", "23", "0.0", "33", "0.0", "16", "1.0", "26", "0.0", "36", "0.0",
      "17", "0.0", "27", "1.0", "37", "0.0", "76", "0", "330", block_record,
      // clang-format on
  };
  // Each pair becomes two lines, code then value, ended with LF like the rest of the text that
  // New() builds. Stopping at i + 1 < size leaves out a last code that has no value.
  for (size_t i = 0; i + 1 < std::size(tags); i += 2) {
    out += tags[i];
    out += '\n';
    out += tags[i + 1];
    out += '\n';
  }
}

}  // namespace

// Builds the drawing as DXF text, parses it with FromText like any file that was read, and then
// adjusts the parsed records. The parse reads the structure and indexes the tables the same way as
// for a loaded drawing.
Drawing Drawing::New() {
  // A comment naming the program and its version, in drawings it creates (never added to a
  // drawing it was given).
  std::string text = "999\n";
  // The value line is the product name, a space and its version, e.g. "Name 1.2".
  text += dv::product::kName;
  text += ' ';
  text += dv::product::kVersion;
  text += '\n';
  // The index moves by 2 for an ordinary pair and by 5 for an @LAYOUT entry, so the table must
  // keep that shape or the loop reads past a pair boundary.
  for (size_t i = 0; i < std::size(kEmptyDrawing);) {
    // "@LAYOUT" is no group code but a marker for AppendLayout followed by its four arguments:
    // handle, name, tab order and block record. For example, "1D", "Model", "0", "13" gives the
    // Model layout, tab 0, for the *Model_Space block record 13, whose 340 names 1D in turn.
    if (std::string_view(kEmptyDrawing[i]) == "@LAYOUT") {
      AppendLayout(text, kEmptyDrawing[i + 1], kEmptyDrawing[i + 2], kEmptyDrawing[i + 3],
                   kEmptyDrawing[i + 4]);
      i += 5;
      continue;
    }
    text += kEmptyDrawing[i];
    text += '\n';
    text += kEmptyDrawing[i + 1];
    text += '\n';
    i += 2;
  }
  // The text was written with LF line ends and one-column codes; the two steps below change what
  // the drawing is written with, not what was parsed.
  Drawing d = FromText(text);
  // The file's line end becomes CR LF, so the drawing is written with CR LF even though it was
  // built and read with LF.
  d.file_.eol = "\r\n";
  // raw_code keeps a code line that was not in the standard layout so that it can be written back
  // as it was. Every code here was written unpadded ("0" instead of "  0", since the standard
  // width is 3), so every tag has a raw_code. Clearing them all makes the new drawing use
  // right-aligned codes.
  for (auto& rec : d.file_.records)
    for (auto& t : rec) t.raw_code.clear();   // standard code layout
  return d;
}

}  // namespace dvp::dxf
