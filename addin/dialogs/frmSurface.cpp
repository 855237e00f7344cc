// SPDX-License-Identifier: GPL-3.0-or-later
// The Surface dialog: the terrain surface's options, and its LandXML saved at once.
#include "dialogs/frmSurface.h"

#include <algorithm>
#include <exception>

#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dialogs/KeyFilters.h"
#include "dvp/error.h"
#include "dvp/ui.h"
#include "export/ACADMod.h"
#include "export/Terrain.h"
#include "export/TerrainOptions.h"

namespace dv {

namespace {

// Length of the file dialog's name buffer; a longer current name is not offered as the initial
// name.
constexpr std::uint32_t kMaxPath = 1024;
// The save message lists at most this many notes and counts the rest.
constexpr std::size_t kNotesShown = 10;

}  // namespace

frmSurface::frmSurface()
    : Form("frmSurface", "Surface"),
      Label1(*this, "Label1", "Maximum edge:"),
      txtMaxEdge(*this, "txtMaxEdge"),
      Label2(*this, "Label2", "Breakline codes:"),
      txtBreaklines(*this, "txtBreaklines"),
      Label3(*this, "Label3", "Contour interval:"),
      txtInterval(*this, "txtInterval"),
      Label4(*this, "Label4", "Major every:"),
      txtMajor(*this, "txtMajor"),
      Label5(*this, "Label5", "Datum:"),
      txtDatum(*this, "txtDatum"),
      Label6(*this, "Label6", "LandXML file:"),
      txtLandXml(*this, "txtLandXml"),
      hovLandXml(*this, "hovLandXml"),
      chk3DFace(*this, "chk3DFace", "Faces as 3DFACE entities (for 2-D CAD programs)"),
      hovOK3(*this, "hovOK3"),
      hovCancel3(*this, "hovCancel3") {
  // Layout in twips: captions on the left, the boxes beside them, the buttons below.
  Label1.Move(240, 270, 1500, 255);
  // Rows are 420 twips apart, with captions at x = 240 and boxes at x = 1800.
  txtMaxEdge.Move(1800, 240, 1200, 315);
  Label2.Move(240, 690, 1500, 255);
  txtBreaklines.Move(1800, 660, 2520, 315);
  Label3.Move(240, 1110, 1500, 255);
  txtInterval.Move(1800, 1080, 1200, 315);
  Label4.Move(240, 1530, 1500, 255);
  txtMajor.Move(1800, 1500, 600, 315);
  Label5.Move(240, 1950, 1500, 255);
  txtDatum.Move(1800, 1920, 1200, 315);
  Label6.Move(240, 2370, 1500, 255);
  txtLandXml.Move(1800, 2340, 2520, 315);
  // 2317 centres the 360-twip button on the 315-twip box at 2340: 2340 + 157.5 - 180 = 2317.5.
  hovLandXml.Move(4440, 2317, 360, 360);
  chk3DFace.Move(240, 2820, 4560, 255);
  hovOK3.Move(3960, 3240, 360, 360);
  hovCancel3.Move(4440, 3240, 360, 360);

  txtMaxEdge.ToolTipText = "Leave out triangles with a side longer than this in plan (empty: none)";
  txtBreaklines.ToolTipText = "Point descriptions whose points are joined into breaklines, separated by commas";
  txtInterval.ToolTipText = "Height between contour lines (empty: no contours)";
  txtMajor.ToolTipText = "Every so many contour levels one is a major, labelled contour";
  txtDatum.ToolTipText = "Elevation of the plane the volumes are measured from (empty: no volumes)";
  txtLandXml.ToolTipText = "LandXML file written with every terrain export (empty: none)";
  SetButtonGlyph(hovLandXml, "save", "Save LandXML...");
  SetButtonGlyph(hovOK3, "ok", "OK");
  SetButtonGlyph(hovCancel3, "cancel", "Cancel");

  txtMaxEdge.KeyPress = [this](int& k) { txtMaxEdge_KeyPress(k); };
  txtInterval.KeyPress = [this](int& k) { txtInterval_KeyPress(k); };
  txtMajor.KeyPress = [this](int& k) { txtMajor_KeyPress(k); };
  txtDatum.KeyPress = [this](int& k) { txtDatum_KeyPress(k); };
  hovLandXml.Click = [this] { hovLandXml_Click(); };
  hovOK3.Click = [this] { hovOK3_Click(); };
  hovCancel3.Click = [this] { hovCancel3_Click(); };
  Form_Load();
}

// Fills the boxes from the settings. The check box is ticked only for kFaces3DFace; any other
// TinFaces value shows it unticked.
void frmSurface::Form_Load() {
  txtMaxEdge.SetText(MaxEdge);
  txtBreaklines.SetText(BreaklineCodes);
  txtInterval.SetText(ContourInterval);
  txtMajor.SetText(std::to_string(MajorEvery));
  txtDatum.SetText(Datum);
  txtLandXml.SetText(LandXmlFile);
  chk3DFace.SetValue(TinFaces == kFaces3DFace ? 1 : 0);
}

void frmSurface::txtMaxEdge_KeyPress(int& keyAscii) { FilterDecimalKey(txtMaxEdge.Text(), keyAscii); }
void frmSurface::txtInterval_KeyPress(int& keyAscii) { FilterDecimalKey(txtInterval.Text(), keyAscii); }

// Whole numbers only: '.' is refused before the shared filter runs.
void frmSurface::txtMajor_KeyPress(int& keyAscii) {
  if (keyAscii == '.') keyAscii = 0;
  else FilterDecimalKey(txtMajor.Text(), keyAscii);
}

void frmSurface::txtDatum_KeyPress(int& keyAscii) {
  // A datum may lie below zero: a minus sign is taken in front of the number.
  if (keyAscii == '-') {
    const std::string& t = txtDatum.Text();
    // A negative selection start or length is clamped to 0.
    const auto start = static_cast<std::size_t>(std::max(txtDatum.SelStart, 0));
    const auto length = static_cast<std::size_t>(std::max(txtDatum.SelLength, 0));
    // kept is the text left once the typed character replaces the selection. "-12" fully selected
    // leaves "", so '-' passes. With "12" and the caret at 0, kept is "12", so '-' passes and
    // gives "-12". With "-12" and the caret at 0, kept holds a '-', so it is refused.
    const std::string kept = t.substr(0, start) + (start + length < t.size() ? t.substr(start + length) : "");
    if (start != 0 || kept.find('-') != std::string::npos) keyAscii = 0;
    return;
  }
  FilterDecimalKey(txtDatum.Text(), keyAscii);
}

// CheckTerrainTexts returns an empty text when all four boxes are acceptable. Otherwise the text
// is shown and the named control gets the focus; when no control has that name, only the message
// is shown.
bool frmSurface::Valid() {
  std::string control;
  const std::string fault =
      CheckTerrainTexts(txtMaxEdge.Text(), txtInterval.Text(), txtMajor.Text(), txtDatum.Text(), &control);
  if (fault.empty()) return true;
  dvp::ui::MsgBox(fault, dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
  if (dvp::ui::Control* c = Find(control)) c->SetFocus();
  return false;
}

void frmSurface::hovOK3_Click() {
  // Nothing changes until every box passes, and SaveSurfaceOptions then stores all seven values
  // together.
  if (!Valid()) return;
  MaxEdge = txtMaxEdge.Text();
  BreaklineCodes = txtBreaklines.Text();
  ContourInterval = txtInterval.Text();
  MajorEvery = static_cast<std::int16_t>(*NumberOf(txtMajor.Text()));
  Datum = txtDatum.Text();
  LandXmlFile = txtLandXml.Text();
  // Any check box value other than 1 selects polyface faces.
  TinFaces = chk3DFace.Value() == 1 ? kFaces3DFace : kFacesPolyface;
  SaveSurfaceOptions();
  Unload();
}

void frmSurface::hovCancel3_Click() { Unload(); }

// The surface of the data area's points with the options in the boxes, written as LandXML to a
// file the user names now; nothing is drawn and no setting changes.
void frmSurface::hovLandXml_Click() {
  // The check needs a data area with at least one point.
  if (!DataArea || PointCount < 1) {
    dvp::ui::MsgBox("Unspecified data area", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
    return;
  }
  if (!Valid()) return;
  dvp::ui::OpenFileName ofn;
  ofn.lpstrTitle = "Save LandXML";
  static constexpr char kFilter[] = "LandXML files (*.xml)\0*.xml\0All files (*.*)\0*.*\0";
  // std::string(const char*) would stop at the first NUL. The length form keeps the NUL-separated
  // pairs, and sizeof counts the literal's closing NUL as well.
  ofn.lpstrFilter = std::string(kFilter, sizeof kFilter);   // ended by the extra NUL
  ofn.nMaxFile = kMaxPath;
  // The current name is offered only when it fits in kMaxPath characters.
  const std::string initial = txtLandXml.Text().size() < kMaxPath ? txtLandXml.Text() : "";
  // The buffer is padded with NULs to kMaxPath + 1 characters; a 10-character name gets 1015 NULs.
  ofn.lpstrFile = initial + std::string(kMaxPath + 1 - initial.size(), '\0');
  ofn.Flags = dvp::ui::OFN_HIDEREADONLY | dvp::ui::OFN_PATHMUSTEXIST;
  if (!dvp::ui::GetSaveFileNameA(ofn)) return;
  // The chosen name is the text before the first NUL.
  std::string path = ofn.lpstrFile.substr(0, ofn.lpstrFile.find('\0'));
  if (path.empty()) return;
  const std::size_t name = path.find_last_of("\\/");
  // The dot is searched for only after the last separator. "C:\site.v2\ground" still becomes
  // "ground.xml", while "ground.txt" is kept as it is.
  if (path.find('.', name == std::string::npos ? 0 : name + 1) == std::string::npos) path += ".xml";

  try {
    // Only the maximum edge and the breakline codes shape this surface. The boxes are read
    // directly, so the saved settings stay as they were.
    TerrainOptions options;
    options.maxEdge = NumberOf(txtMaxEdge.Text());
    options.breaklineCodes = SplitCodes(txtBreaklines.Text());
    const Ground ground = MakeGround(ExportCoordinates(), options);
    // When the surface cannot be built, the reason is shown and no file is written.
    if (ground.surface->problem() != dvt::SurfaceProblem::kNone) {
      dvp::ui::MsgBox(GroundFailureText(ground.surface->problem()), dvp::ui::vbOKOnly | dvp::ui::vbInformation,
                      "Dorvane");
      return;
    }
    std::vector<std::string> notes = GroundNotes(ground, options);
    // When SaveLandXml returns false, no further message is shown here.
    if (!SaveLandXml(ground, path, notes)) return;
    std::string text = "The terrain surface was saved as LandXML 1.2:\r\n" + path + "\r\n(" +
                       std::to_string(ground.surface->triangles().size()) + " triangles)";
    notes.pop_back();   // the line that says it was written
    // With 14 notes left, the first 10 are listed and then "... and 4 more notes".
    for (std::size_t k = 0; k < notes.size() && k < kNotesShown; ++k) text += "\r\n" + notes[k];
    if (notes.size() > kNotesShown) text += "\r\n... and " + std::to_string(notes.size() - kNotesShown) + " more notes";
    dvp::ui::MsgBox(text, dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
  } catch (const dvp::PlatformError& e) {
    dvp::ui::MsgBox("Error in hovLandXml_Click: " + e.description(), dvp::ui::vbOKOnly | dvp::ui::vbExclamation,
                    "Dorvane");
  } catch (const std::exception& e) {
    dvp::ui::MsgBox(std::string("Error in hovLandXml_Click: ") + e.what(), dvp::ui::vbOKOnly | dvp::ui::vbExclamation,
                    "Dorvane");
  }
}

}  // namespace dv
