// SPDX-License-Identifier: GPL-3.0-or-later
// The start of a run: attach to the spreadsheet application, load the settings, prepare the main
// window from them and show it until the user closes it.
#include <exception>

#include "core/MainMod.h"
#include "core/Process.h"
#include "data/PointTable.h"
#include "data/frmMain.h"
#include "dvp/error.h"
#include "dvp/objects.h"
#include "dvp/ui.h"

namespace dv {

void Process() {
  // Only the attaching step is guarded; a later failure reaches the caller of RunProcess.
  try {
    ExcelApp = dvp::GetActiveObject<dvp::xl::Application>("Excel.Application");
  } catch (const dvp::PlatformError& e) {
    dvp::ui::MsgBox("Error in Process: " + e.description(), dvp::ui::vbOKOnly | dvp::ui::vbExclamation,
                    "Dorvane");
    return;
  } catch (const std::exception& e) {
    dvp::ui::MsgBox(std::string("Error in Process: ") + e.what(),
                    dvp::ui::vbOKOnly | dvp::ui::vbExclamation, "Dorvane");
    return;
  }
  if (!ExcelApp->ActiveSheet()) {
    dvp::ui::MsgBox("No active worksheet", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
    return;
  }
  LoadOptions();

  frmMain& f = CreateMainForm();
  // The window is released when the run ends, also when an error leaves it.
  struct Release {
    ~Release() { ReleaseMainForm(); }
  } release;
  f.chkLayers.SetValue(AddNewLayer ? 1 : 0);
  f.chkConnect.SetValue(Connect ? 1 : 0);
  dvp::ui::MenuItem* items[] = {&f.mnuAll, &f.mnuBound, &f.mnuNo};
  for (std::size_t i = 0; i < 3; ++i) items[i]->Checked = Delaunay.size() > i && Delaunay[i] == '1';
  auto at = [](std::size_t i) { return Delaunay.size() > i && Delaunay[i] == '1'; };
  if (at(0)) f.Label5.Caption = "all faces";
  else if (at(1)) f.Label5.Caption = "boundary faces";
  else if (at(2)) f.Label5.Caption = "disable 3D";
  // The terrain surface is chosen beside a Delaunay of "001", which older versions read as
  // "disable 3D".
  if (TerrainChosen()) {
    f.mnuNo.Checked = false;
    f.mnuTerrain.Checked = true;
    f.Label5.Caption = "terrain surface";
  }
  if (DataArea) {
    f.Label7.Caption = DataArea->Address();
  } else {
    f.Label3.Caption.clear();
    f.Label3.ToolTipText.clear();
    f.Label7.Caption = "Unspecified data area";
  }
  f.txtScale.SetText(AutoScale);
  f.Caption = frmMain::kCaption;
  f.ShowModal();
}

void UnloadMainForm() {
  if (frmMain* f = MainForm(); f && f->IsShown()) f->Unload();
}

}  // namespace dv
