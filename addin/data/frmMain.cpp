// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: controls, option handlers, export and close.
#include "data/frmMain.h"

#include <memory>

#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dialogs/Artwork.h"
#include "dialogs/KeyFilters.h"
#include "dialogs/frmStyle.h"
#include "dialogs/frmSurface.h"
#include "dialogs/frmText.h"
#include "dvp/error.h"
#include "dvp/files.h"
#include "dvp/product_files.h"
#include "dvp/ui.h"
#include "export/ACADMod.h"

namespace dv {

namespace {

// The one main form; it is null until CreateMainForm runs and again after ReleaseMainForm.
std::unique_ptr<frmMain> g_mainForm;

// Sets a control's position and size in twips, the unit the layout below uses.
void Place(dvp::ui::Control& c, int left, int top, int width, int height) {
  c.Left = left;
  c.Top = top;
  c.Width = width;
  c.Height = height;
}

}  // namespace

frmMain* MainForm() { return g_mainForm.get(); }
frmMain& CreateMainForm() {
  // Creates the form only on the first call, so later calls return the same form with its current
  // state.
  if (!g_mainForm) g_mainForm = std::make_unique<frmMain>();
  return *g_mainForm;
}
void ReleaseMainForm() { g_mainForm.reset(); }

// Each control is registered with the form under its name; the third argument, where given, is its
// caption or picture name.
frmMain::frmMain()
    : Form("frmMain", kCaption),
      hovSet(*this, "hovSet"),
      Label1(*this, "Label1", "Data area"),
      Label3(*this, "Label3"),
      Label7(*this, "Label7"),
      hovFile(*this, "hovFile"),
      Label4(*this, "Label4", "Import text file"),
      txtScale(*this, "txtScale"),
      Label2(*this, "Label2", "Auto-scale:"),
      chkConnect(*this, "chkConnect", "Connect points"),
      chkLayers(*this, "chkLayers", "Add new layer"),
      hovColor(*this, "hovColor"),
      hovPStyle(*this, "hovPStyle"),
      hovPText(*this, "hovPText"),
      hovGlobe(*this, "hovGlobe"),
      Label5(*this, "Label5", "disable 3D"),
      menu3DOpt(*this, "menu3DOpt"),
      mnuAll(*this, "mnuAll", "all faces"),
      mnuBound(*this, "mnuBound", "boundary faces "),
      mnuNo(*this, "mnuNo", "disable 3D"),
      mnuTerrain(*this, "mnuTerrain", "terrain surface"),
      hovSurface(*this, "hovSurface"),
      hovExport(*this, "hovExport"),
      hovCancel(*this, "hovCancel"),
      Image2(*this, "Image2", art::ButtonPictureName("help", false)),
      Image1(*this, "Image1", "logo") {
  Caption = kCaption;
  FontName = "Verdana";
  // Layout in twips: buttons 360 square on the left, their captions beside them.
  Place(hovSet, 240, 240, 360, 360);
  Place(Label1, 720, 300, 1200, 255);
  Place(Label3, 1920, 300, 2400, 255);
  Place(Label7, 720, 660, 3600, 735);
  Place(hovFile, 240, 1500, 360, 360);
  Place(Label4, 720, 1560, 1800, 255);
  Place(Label2, 240, 2040, 1000, 255);
  Place(txtScale, 1320, 2000, 900, 315);
  Place(chkConnect, 240, 2460, 1800, 255);
  Place(chkLayers, 240, 2820, 1800, 255);
  Place(hovColor, 2160, 2760, 360, 360);
  Place(hovPStyle, 240, 3300, 360, 360);
  Place(hovPText, 720, 3300, 360, 360);
  Place(hovGlobe, 1200, 3300, 360, 360);
  Place(Label5, 1680, 3360, 1800, 255);
  Place(hovSurface, 3600, 3300, 360, 360);
  Place(hovExport, 240, 3900, 360, 360);
  Place(hovCancel, 720, 3900, 360, 360);
  Place(Image2, 3960, 3900, 360, 360);
  Place(Image1, 3960, 240, 360, 360);
  // The face-mode menu stays hidden until hovGlobe_Click pops it up; its Items list is what
  // SetFaceMode walks to keep one item checked.
  menu3DOpt.Visible = false;
  menu3DOpt.Items = {&mnuAll, &mnuBound, &mnuNo, &mnuTerrain};

  // The file and cancel buttons get an empty tooltip.
  SetButtonGlyph(hovSet, "set", "Click to define data area");
  SetButtonGlyph(hovFile, "file", "");
  SetButtonGlyph(hovColor, "color", "Set color options");
  SetButtonGlyph(hovPStyle, "style", "Set point style, size and position options");
  SetButtonGlyph(hovPText, "text", "Set point text options");
  SetButtonGlyph(hovGlobe, "globe", "Click to set triangulation options or disable 3D faces");
  SetButtonGlyph(hovSurface, "surface", "Set terrain surface options: breaklines, contours, datum, LandXML");
  SetButtonGlyph(hovExport, "export", "Export data to the drawing file");
  SetButtonGlyph(hovCancel, "cancel", "");
  txtScale.ToolTipText = "Scale up or down all coordinates";

  // The handlers capture this; the controls are members of the form, so they never outlive it.
  chkConnect.Click = [this] { chkConnect_Click(); };
  chkLayers.Click = [this] { chkLayers_Click(); };
  txtScale.KeyPress = [this](int& k) { txtScale_KeyPress(k); };
  txtScale.Change = [this] { txtScale_Change(); };
  hovSet.Click = [this] { hovSet_Click(); };
  hovFile.Click = [this] { hovFile_Click(); };
  hovPStyle.Click = [this] { hovPStyle_Click(); };
  hovPText.Click = [this] { hovPText_Click(); };
  hovColor.Click = [this] { hovColor_Click(); };
  hovGlobe.Click = [this] { hovGlobe_Click(); };
  mnuAll.Click = [this] { mnuAll_Click(); };
  mnuBound.Click = [this] { mnuBound_Click(); };
  mnuNo.Click = [this] { mnuNo_Click(); };
  mnuTerrain.Click = [this] { mnuTerrain_Click(); };
  hovSurface.Click = [this] { hovSurface_Click(); };
  hovExport.Click = [this] { hovExport_Click(); };
  hovCancel.Click = [this] { hovCancel_Click(); };
  Image2.Click = [this] { Image2_Click(); };
}

void frmMain::chkConnect_Click() {
  // Only a value of 1 turns the option on; any other checkbox value turns it off. Every change
  // saves all options at once.
  Connect = chkConnect.Value() == 1;
  SaveOptions();
}

void frmMain::chkLayers_Click() {
  AddNewLayer = chkLayers.Value() == 1;
  SaveOptions();
}

// The current text goes to the filter with the key, which is passed by reference so the filter can
// change it.
void frmMain::txtScale_KeyPress(int& keyAscii) { FilterDecimalKey(txtScale.Text(), keyAscii); }

void frmMain::txtScale_Change() {
  // The raw text is stored and saved on every change, not only when it is a complete number.
  AutoScale = txtScale.Text();
  SaveOptions();
}

void frmMain::hovPStyle_Click() {
  // The dialog is local, so the call returns only after it closes.
  frmStyle style;
  style.ShowModal();
}

void frmMain::hovPText_Click() {
  frmText text;
  text.ShowModal();
}

void frmMain::hovColor_Click() {
  // The layer colour is used only when a new layer is added; with that option off, the click does
  // nothing.
  if (!AddNewLayer) return;
  dvp::ui::ChooseColorRecord cc;
  cc.hwndOwner = 0;
  // The dialog opens on the current colour; when it is cancelled, LayerColor stays unchanged and
  // nothing is saved.
  cc.rgbResult = LayerColor;
  cc.Flags = dvp::ui::CC_RGBINIT | dvp::ui::CC_PREVENTFULLOPEN;
  if (!dvp::ui::ChooseColorA(cc)) return;
  LayerColor = cc.rgbResult;
  SaveOptions();
}

void frmMain::hovGlobe_Click() { ShowPopup(menu3DOpt); }

// The terrain surface keeps Delaunay at "001" and is chosen by its own setting, which is written
// whenever it changes (and on every click of its item); the three face modes write the eleven
// settings as they always did.
void frmMain::SetFaceMode(dvp::ui::MenuItem& item, const char* delaunay, const char* label, bool terrain) {
  // Clicking the item that is already checked leaves Delaunay and the label as they are, but the
  // options are still saved.
  if (!item.Checked) {
    for (dvp::ui::MenuItem* m : menu3DOpt.Items) m->Checked = m == &item;
    Delaunay = delaunay;
    Label5.Caption = label;
  }
  SaveOptions();
  // The surface setting is written when the terrain item is chosen, or when leaving terrain mode.
  // For example, mnuAll after mnuTerrain sets TerrainSurface to false and saves; mnuAll after
  // mnuBound skips this step.
  if (terrain || TerrainSurface) {
    TerrainSurface = terrain;
    SaveSurfaceOptions();
  }
}

void frmMain::mnuAll_Click() { SetFaceMode(mnuAll, "100", "all faces"); }
void frmMain::mnuBound_Click() { SetFaceMode(mnuBound, "010", "boundary faces"); }
void frmMain::mnuNo_Click() { SetFaceMode(mnuNo, "001", "disable 3D"); }
// The terrain item shares "001" with mnuNo and differs from it only by the terrain flag.
void frmMain::mnuTerrain_Click() { SetFaceMode(mnuTerrain, "001", "terrain surface", true); }

void frmMain::hovSurface_Click() {
  frmSurface surface;
  surface.ShowModal();
}

void frmMain::hovExport_Click() {
  // DataArea is set only when CheckRange2 succeeds, through hovSet or the text import, so there is
  // nothing to export until then.
  if (!DataArea) {
    dvp::ui::MsgBox("Unspecified data area", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane");
    return;
  }
  WritePoints();
}

void frmMain::hovCancel_Click() {
  // The records go, and with them the data area they came from: the next run asks for it
  // again instead of showing an area whose points are gone.
  ClearPointTable();
  ShrinkTriangles();
  Unload();
}

void frmMain::Image2_Click() {
  try {
    // Where the help file and its viewer are installed, the help opens in the viewer; otherwise
    // (and when the viewer cannot be started) the user guide opens in the system's browser.
    const std::string helpFile = InstallFolder + "\\dorvane.chm";
    if (dvp::fs::FileExists(helpFile)) {
      try {
        // If the viewer fails to start, the error is swallowed and control falls through to the
        // user guide.
        dvp::fs::Shell("hh.exe " + helpFile, dvp::fs::WindowStyle::NormalFocus);
        return;
      } catch (const dvp::PlatformError&) {
      }
    }
    dvp::product::OpenUserGuide();
  } catch (const dvp::PlatformError& e) {
    dvp::ui::MsgBox("Error in Image2_Click: " + e.description(),
                    dvp::ui::vbOKOnly | dvp::ui::vbExclamation, "Dorvane");
  }
}

}  // namespace dv
