// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CAD application of the platform: drawings are DXF files. An existing drawing is read and
// written back with everything it held kept as it was; what the caller adds (layers with true
// colour, points, 3-D polylines, texts, polyface meshes, 3-D faces, 2-D polylines at an elevation,
// turned texts, point-style variables) is spliced in.
//
// The host creates one DrawingApplication, opens the user's drawing in it and registers it as
// the running "AutoCAD.Application":
//   auto app = std::make_shared<dvp::cad::DrawingApplication>();
//   app->OpenDrawing(path);
//   dvp::RegisterActiveObject(dvp::cad::kApplicationProgId,
//                             std::any(std::shared_ptr<dvp::cad::Application>(app)));
// and registers CreateApplicationObject as the class factory of kApplicationClassId, which the
// export uses when no application runs ("create a new application").
//
// Every member first calls dvp::faults::Check with its name, so a test can make it fail:
//   Application.Visible, Application.ActiveDocument, Application.IsQuiescent,
//   Application.AutoSaveInterval, Application.ZoomExtents, Application.WindowState,
//   Application.GetInterfaceObject, Application.Quit, Application.OpenDrawing,
//   Application.NewDrawing, Application.CloseDocument,
//   Document.FullName, Document.Saved, Document.GetVariable, Document.SetVariable,
//   Document.Regen, Document.Save, Document.SaveAs, Document.ModelSpace, Document.Layers,
//   Document.ActiveLayer,
//   ModelSpace.AddPoint, ModelSpace.Add3DPoly, ModelSpace.AddText, ModelSpace.AddPolyfaceMesh,
//   ModelSpace.Add3DFace, ModelSpace.AddLightWeightPolyline, ModelSpace.AddMiddleText,
//   Entity.Handle, Entity.Layer, Entity.Update,
//   Layers.Count, Layers.Item, Layers.Add, Layer.Name, Layer.TrueColor,
//   Color.SetRGB, Color.Red, Color.Green, Color.Blue.
//
// Drawing rules:
// - Document.Saved is false exactly when the drawing has changes not yet written to its file:
//   true for a drawing just opened or created, false after any Add, SetVariable, new layer,
//   layer colour or active-layer change, true again after Save or SaveAs.
// - Variables (names with or without "$", any case): PDMODE and REGENMODE (integers), PDSIZE
//   (double), CLAYER (text, an existing layer); ACADVER, DWGCODEPAGE and HANDSEED can be read.
//   Other names fail with PlatformError.
// - New drawings are written in the 2004 format (AC1018); opened drawings keep their format.
// - Drawings are saved whole (dvp/safe_save.h): never half written, mode and owner kept, through
//   symbolic links; read-only files, folders, missing folders and files with other hard links
//   are refused. A drawing whose sections or tables do not close, or that has no EOF, cannot be
//   opened (OpenDrawing fails, naming the file and the problem).
// - Paths may be Windows paths ("C:\...") or native ones; they are mapped with dvp::fs::NativePath.
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "dvp/cad.h"

namespace dvp::cad {

class DrawingApplication : public Application {
 public:
  // An application without an open drawing; visible unless told otherwise.
  explicit DrawingApplication(bool visible = true);
  ~DrawingApplication() override;

  // Opens the DXF file `path` as the active drawing (closing the one open before). When no file
  // exists there, the drawing is a new, empty one bound to that path (written by Save).
  // Fails with PlatformError on a file that is not an ASCII DXF drawing.
  std::shared_ptr<Document> OpenDrawing(const std::string& path);
  // A new, empty drawing not bound to a file (SaveAs binds it) becomes the active drawing.
  std::shared_ptr<Document> NewDrawing();
  // Closes the active drawing without saving; ActiveDocument is null afterwards.
  void CloseDocument();

  // State recorded for the host and for tests.
  int WindowState() const { return window_state_; }
  int ZoomExtentsCount() const { return zoom_extents_count_; }
  bool QuitCalled() const { return quit_; }

  // Application
  bool Visible() const override;
  void SetVisible(bool on) override;
  std::shared_ptr<Document> ActiveDocument() const override;
  bool IsQuiescent() const override;   // always true: every call completes before it returns
  int AutoSaveInterval() const override;   // minutes, 10 until changed; 0 is off
  void SetAutoSaveInterval(int minutes) override;   // 0..600, else fails
  void ZoomExtents() override;
  void SetWindowState(int state) override;           // 1 normal, 2 minimised, 3 maximised
  std::shared_ptr<Color> GetInterfaceObject(const std::string& progId) override;
  void Quit() override;   // closes the drawing without saving and hides the application

 private:
  bool visible_;
  int auto_save_interval_ = 10;
  int window_state_ = 1;
  int zoom_extents_count_ = 0;
  bool quit_ = false;
  std::shared_ptr<Document> document_;
};

// Throws the PlatformError that saving a drawing as `path` would give ("Cannot save the drawing
// '...': the folder '...' does not exist", a folder, a read-only file, a file with other hard
// links), so that a caller can refuse before anything is drawn. Paths as for OpenDrawing.
void CheckDrawingSavable(const std::string& path);

// The DXF text of a drawing of this application as a save would write it now, saved or not (what
// a viewer shows of it right after an export); empty for a document of another application.
std::string DrawingText(const std::shared_ptr<Document>& document);

// What reading the drawing's structure mended, which its next save writes back mended ("an ENDSEC
// at line 9 that closed no section was left out"); empty for a sound drawing or a document of
// another application.
std::vector<std::string> DrawingMended(const std::shared_ptr<Document>& document);

// "Create a new application": a hidden DrawingApplication with one new, empty drawing.
std::shared_ptr<DrawingApplication> CreateDrawingApplication();
// The same as a class factory result: std::any holding std::shared_ptr<dvp::cad::Application>,
// for dvp::RegisterClassFactory(kApplicationClassId, &CreateApplicationObject).
std::any CreateApplicationObject();

}  // namespace dvp::cad
