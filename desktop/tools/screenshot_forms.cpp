// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of the add-in's forms and of the dialogs and the menu they open, shown by the windowed
// view as in a run.
#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QFileDialog>
#include <QMenu>

#include "core/MainMod.h"
#include "data/frmMain.h"
#include "dialogs/frmStyle.h"
#include "dialogs/frmSurface.h"
#include "dialogs/frmText.h"
#include "dvq/qt_view.h"
#include "export/frmMessage.h"
#include "tools/screenshots.h"

namespace shots {

namespace {

QWidget* TopLevel(const char* objectName) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->objectName() == QLatin1String(objectName)) return w;
  return nullptr;
}

// The main window after the bundled survey's data area was defined, with new layers and all faces.
void PrepareMain(dv::frmMain& main) {
  main.txtScale.SetText("1.00");
  main.chkLayers.SetValue(1);
  main.mnuAll.Checked = true;
  main.Label5.Caption = "all faces";
  main.Label3.Caption = main.Label3.ToolTipText = "$A$2:$E$3001";
  main.Label7.Caption = "3000 data points\r\nPoint IDs/descriptions at columns: A/E";
}

// The main window's own dialogs and menu, each opened by its button's handler and cancelled.
void MainDialogs(dvq::QtView& view, dv::frmMain& main) {
  QWidget* window = view.WindowOf(main);

  // The face-mode menu pops up at the pointer, which rests on the globe button.
  if (QWidget* globe = view.WidgetOf(main.hovGlobe)) QCursor::setPos(globe->mapToGlobal(globe->rect().center()));
  WhileOpen([] { return QApplication::activePopupWidget(); }, [&] { main.hovGlobe_Click(); },
            [&](QWidget* menu) { SavePicture(WithPopup(window, menu), "face-mode-menu.png"); });

  // The colour dialog starts at the layers' colour (orange here, one of its basic colours); it
  // opens only with new layers.
  dv::AddNewLayer = true;
  dv::LayerColor = 0x00AAFF;
  WhileOpen([] { return TopLevel("ColorDialog"); }, [&] { main.hovColor_Click(); },
            [](QWidget* dialog) { SaveWindow(dialog, "color-dialog.png"); });

  // The text import's file dialog, in a folder of point files.
  WhileOpen([] { return TopLevel("OpenFileDialog"); }, [&] { main.hovFile_Click(); },
            [](QWidget* dialog) {
              dialog->resize(720, 420);
              SaveWindow(dialog, "file-dialog.png");
            });
}

}  // namespace

void Forms(dvq::QtView& view, const QString& pointFolder) {
  view.SetDefaultFolder([pointFolder] { return pointFolder.toStdString(); });
  dv::frmMain main;
  PrepareMain(main);
  main.ShowModeless();
  SaveWindow(view.WindowOf(main), "main-window.png");
  MainDialogs(view, main);
  main.Unload();
  view.SetDefaultFolder(nullptr);

  dv::frmStyle style;
  style.Picture1_Click(7);
  style.ShowModeless();
  SaveWindow(view.WindowOf(style), "point-style.png");
  style.Unload();

  dv::frmText text;
  text.chkCoords[0]->SetValue(1);
  text.chkCoords[2]->SetValue(1);
  text.chkCoords[3]->SetValue(1);
  text.ShowModeless();
  SaveWindow(view.WindowOf(text), "point-text.png");
  text.Unload();

  dv::frmSurface surface;
  surface.txtMaxEdge.SetText("40");
  surface.txtBreaklines.SetText("kerb, ditch");
  surface.txtInterval.SetText("1");
  surface.txtMajor.SetText("5");
  surface.txtDatum.SetText("230");
  surface.txtLandXml.SetText("C:\\Survey\\site.xml");
  surface.ShowModeless();
  SaveWindow(view.WindowOf(surface), "surface-dialog.png");
  surface.Unload();

  // The progress window while points are drawn, and while the triangulation program runs (its
  // Cancel then shows).
  dv::frmMessage& progress = dv::MessageForm();
  progress.ShowModeless();
  progress.SetStep("Drawing points ...");
  progress.StartProgress();
  progress.ProgressBar1.SetValue(40);
  view.SyncAll();
  SaveWindow(view.WindowOf(progress), "progress-points.png");
  progress.EndProgress();
  progress.SetStep("Calculating triangulation ...");
  progress.ShowCancel(true);
  view.SyncAll();
  SaveWindow(view.WindowOf(progress), "progress-window.png");
  dv::UnloadMessageForm();

  WhileOpen([] { return QApplication::activeModalWidget(); },
            [&] { view.MsgBox("Unspecified data area", dvp::ui::vbOKOnly | dvp::ui::vbInformation, "Dorvane"); },
            [](QWidget* box) { SaveWindow(box, "message-box.png"); });
}

}  // namespace shots
