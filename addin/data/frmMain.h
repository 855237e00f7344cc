// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// frmMain, the add-in's main window: the data area (picked in the worksheet or imported from a
// text file), the options, and the export to the drawing. Every option change is saved at once.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/ControlKS2.h"
#include "dvp/forms.h"
#include "dvp/spreadsheet.h"

namespace dv {

class frmMain : public dvp::ui::Form {
 public:
  static constexpr const char* kCaption = "Dorvane Rori 1.3";

  frmMain();

  // Handlers.
  void chkConnect_Click();
  void chkLayers_Click();
  void txtScale_KeyPress(int& keyAscii);
  void txtScale_Change();
  void hovSet_Click();
  void hovFile_Click();
  void hovPStyle_Click();
  void hovPText_Click();
  void hovColor_Click();
  void hovGlobe_Click();
  void mnuAll_Click();
  void mnuBound_Click();
  void mnuNo_Click();
  void mnuTerrain_Click();
  void hovSurface_Click();
  void hovExport_Click();
  void hovCancel_Click();
  void Image2_Click();

  // Reads the points of `picked` (three columns: X, Y, Z) into the point table and sets the data
  // area; the first offending cell below the data, and the ID and description column letters.
  // Shows its own messages; false when no data area could be defined.
  bool CheckRange2(const dvp::xl::Range& picked, std::optional<dvp::xl::Range>& offending,
                   std::string& idColumn, std::string& descColumn);
  // The text import: the points of InputFileName into a new worksheet, then the data-area check.
  void ImportTextFile();
  // Shows the result of a data-area check in Label3 and Label7 and selects the data area.
  void ShowDataArea(bool ok, const std::optional<dvp::xl::Range>& offending,
                    const std::string& idColumn, const std::string& descColumn);

  ControlKS2 hovSet;
  dvp::ui::Label Label1, Label3, Label7;
  ControlKS2 hovFile;
  dvp::ui::Label Label4;
  dvp::ui::TextBox txtScale;
  dvp::ui::Label Label2;
  dvp::ui::CheckBox chkConnect, chkLayers;
  ControlKS2 hovColor, hovPStyle, hovPText, hovGlobe;
  dvp::ui::Label Label5;
  dvp::ui::PopupMenu menu3DOpt;
  dvp::ui::MenuItem mnuAll, mnuBound, mnuNo, mnuTerrain;
  ControlKS2 hovSurface;   // the terrain surface's options (frmSurface)
  ControlKS2 hovExport, hovCancel;
  dvp::ui::Picture Image2, Image1;

 private:
  void SetFaceMode(dvp::ui::MenuItem& item, const char* delaunay, const char* label, bool terrain = false);
};

// The one main window; none while no run has shown it.
frmMain* MainForm();
frmMain& CreateMainForm();   // the instance, created on first use
void ReleaseMainForm();

// The text import's pieces.
inline constexpr std::size_t kDescriptionLength = 20;
// Splits "ID X Y Z description" at blanks into fields[1..5] (fields[0] unused). False when the
// line has fewer than four fields.
bool SplitPointLine(std::string line, std::array<std::string, 6>& fields);
struct PointFileData {
  std::int32_t count = 0;
  std::vector<std::string> ids;                  // 1..n
  std::vector<std::array<double, 4>> coords;     // 1..n, [1] X, [2] Y, [3] Z
  std::vector<std::string> descriptions;         // 1..n
  int errorFlag = 0;                             // 1 when the file could not be read
  // Why the file could not be read ("Permission denied", a byte in no known encoding); empty
  // when it could, and for an empty file.
  std::string error;
  // How the text was read when it was not UTF-8 ("not UTF-8 (line 3 holds the byte E9); read as
  // Windows-1252"); empty for UTF-8.
  std::string encodingNote;
  // Lines that hold something but no point (blank lines do not count), and the first few of
  // their numbers (1-based), so that the user can be told what was left out.
  std::int32_t skipped = 0;
  std::vector<std::int32_t> skippedLines;
};
inline constexpr std::size_t kSkippedLinesShown = 5;
PointFileData ReadPointFile(const std::string& path);

// What the text imports since the last call left out, one line per import that skipped lines
// ("pts.txt: skipped 4 of 5 lines (not ID X Y Z description ...): lines 1, 2, 4, 5"); taking it
// empties it. The host prints it, since the import itself shows no message for skipped lines.
std::string TakeImportReport();

// Where the data-area checks since the last call stopped reading above the end of the picked
// range while rows below still hold values, one line each ("Points!B2:D251: 250 points; the
// reading stopped at B252, which holds the text "n/a"; ..."); taking it empties it. The host
// prints it, so that rows left out are never left out without a word.
std::string TakeDataAreaReport();

}  // namespace dv
