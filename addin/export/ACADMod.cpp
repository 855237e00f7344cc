// SPDX-License-Identifier: GPL-3.0-or-later
// The export to the drawing: point style, points, polyline, labels, layers and the surface.
#include "export/ACADMod.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <thread>

#include "core/Conversions.h"
#include "core/MainMod.h"
#include "data/PointTable.h"
#include "dvp/error.h"
#include "dvp/objects.h"
#include "dvp/ui.h"
#include "export/DrawingFile.h"
#include "export/Labels.h"
#include "export/Statement.h"
#include "export/Terrain.h"
#include "export/Triangulation.h"
#include "export/frmMessage.h"

namespace dv {

std::vector<Triangle> Triangles(1);

void ShrinkTriangles() {
  Triangles.assign(1, Triangle{});
  Triangles.shrink_to_fit();
}

namespace {

constexpr int kMaxTriangulatedPoints = 10000;

// Asks the CAD application until it is idle, giving up after the time limit.
void WaitUntilIdle(const dvp::cad::Application& app) {
  auto deadline = std::chrono::steady_clock::now() + IdleTimeLimit;
  while (!app.IsQuiescent()) {
    if (std::chrono::steady_clock::now() >= deadline) return;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// The scale factor as a 32-bit float, as the setting's number is used.
float ScaleFactor() {
  double v = Val(AutoScale);
  if (std::fabs(v) > FLT_MAX) throw dvp::PlatformError("Overflow", dvp::errnum::kOverflow);
  return static_cast<float>(v);
}

// The coordinates of this export: the records' values times the factor. The records themselves
// stay as read from the worksheet, so every export starts from the same values.
Coordinates ScaledCoordinates(float factor) {
  Coordinates c(static_cast<std::size_t>(PointCount));
  const double f = factor;
  for (std::int32_t i = 1; i <= PointCount; ++i) {
    const PointRecord& r = Points[static_cast<std::size_t>(i)];
    auto& p = c[static_cast<std::size_t>(i - 1)];
    if (factor != 1.0f) p = {r.X * f, r.Y * f, r.Z * f};
    else p = {r.X, r.Y, r.Z};
  }
  return c;
}

// Drawing readers (and our drawing window) refuse a coordinate of this size or more: a drawing
// holding one could not be opened again.
constexpr double kLargestCoordinate = 1e19;

// The cell of a record's coordinate (axis 0 X, 1 Y, 2 Z) as "Sheet1!C7"; empty without a data area.
std::string CellOfCoordinate(std::int32_t record, int axis) {
  if (!DataArea) return {};
  const bool hasId = DataArea->ColumnsCount() == 5;
  const auto& sheet = DataArea->Sheet();
  return sheet->Name() + "!" +
         sheet->Cells(DataArea->Row() + record - 1, DataArea->Column() + (hasId ? 1 : 0) + axis).Address(false, false);
}

// Refuses the export, before anything is drawn, when a coordinate (times the scale factor) is too
// large for a drawing; says which cell holds it. True when refused.
bool RefuseCoordinatesOutOfRange() {
  float factor = 1.0f;
  try {
    factor = ScaleFactor();
  } catch (const std::exception&) {
    return false;   // a factor out of range is reported by the export itself
  }
  const Coordinates points = ScaledCoordinates(factor);
  for (std::int32_t i = 1; i <= PointCount; ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      const double v = points[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(axis)];
      if (std::isfinite(v) && std::fabs(v) < kLargestCoordinate) continue;
      const PointRecord& r = Points[static_cast<std::size_t>(i)];
      const double read = axis == 0 ? r.X : axis == 1 ? r.Y : r.Z;
      std::string cell;
      TryStatement([&] { cell = CellOfCoordinate(i, axis); });
      std::string text = std::string("Coordinate too large for a drawing: the ") + "XYZ"[axis] + " of point " +
                         (r.ID.empty() ? std::to_string(i) : r.ID) + (cell.empty() ? "" : " (cell " + cell + ")") +
                         " is " + dvp::FormatNumber(read);
      if (factor != 1.0f) text += ", " + dvp::FormatNumber(v) + " with the scale factor";
      text += "; a drawing takes coordinates smaller than 1E+19 in size.\r\nNothing was drawn.";
      dvp::ui::MsgBox(text, dvp::ui::vbInformation, "Dorvane");
      return true;
    }
  }
  return false;
}

}  // namespace

Coordinates ExportCoordinates() { return ScaledCoordinates(ScaleFactor()); }

namespace {

void SetProgress(frmMessage& form, std::int32_t i) {
  if (i % 100 == 0) form.ProgressBar1.SetValue(100.0f * static_cast<float>(i) / static_cast<float>(PointCount));
}

// What the export changed in the application and must put back when it fails.
struct ExportState {
  std::shared_ptr<dvp::cad::Application> app;
  bool startedHere = false;
  std::int16_t savedRegenMode = 0;
  std::int16_t savedAutoSave = 0;
};

void DrawAll(ExportState& st) {
  auto& app = *st.app;
  frmMessage& form = MessageForm();
  form.SetStep("Waiting for AutoCAD server ...");
  form.ShowModeless();
  dvp::ui::DoEvents();
  WaitUntilIdle(app);

  form.SetStep("Setting point style and regenerating ...\r\n(this may take some time)");
  auto doc = app.ActiveDocument();
  if (!doc) throw dvp::PlatformError("Object variable or With block variable not set", 91);
  st.savedAutoSave = CInt(app.AutoSaveInterval());
  st.savedRegenMode = CInt(dvp::ToDouble(doc->GetVariable("REGENMODE")));
  if (st.savedRegenMode == 1) doc->SetVariable("REGENMODE", dvp::Value(0));
  if (st.savedAutoSave > 0) app.SetAutoSaveInterval(0);
  doc->SetVariable("PDMODE", dvp::Value(static_cast<int>(CInt(PDMode + 32.0 * PDSurround))));
  doc->SetVariable("PDSIZE", dvp::Value(Val(PDSize)));
  doc->Regen(0);
  if (st.savedRegenMode == 1) doc->SetVariable("REGENMODE", dvp::Value(1));
  if (st.savedAutoSave > 0) app.SetAutoSaveInterval(st.savedAutoSave);
  dvp::ui::DoEvents();
  WaitUntilIdle(app);

  if (AddNewLayer) AddLayer(st.app, 1);

  // Points.
  form.SetStep("Drawing points ...");
  form.StartProgress();
  auto space = doc->GetModelSpace();
  const Coordinates points = ScaledCoordinates(ScaleFactor());
  for (std::int32_t i = 1; i <= PointCount; ++i) {
    space->AddPoint(points[static_cast<std::size_t>(i - 1)]);
    SetProgress(form, i);
  }
  form.EndProgress();

  // The polyline through all points in table order, one call.
  if (Connect) {
    form.StartProgress();
    form.SetStep("Drawing polyline ...");
    std::vector<double> vertices(3 * static_cast<std::size_t>(PointCount));
    for (std::int32_t i = 1; i <= PointCount; ++i) {
      const auto& p = points[static_cast<std::size_t>(i - 1)];
      std::size_t k = 3 * static_cast<std::size_t>(i - 1);
      vertices[k] = p[0];
      vertices[k + 1] = p[1];
      vertices[k + 2] = p[2];
      SetProgress(form, i);
    }
    space->Add3DPoly(vertices);
    form.EndProgress();
  }

  // Labels and descriptions.
  if (TxtOption != "0000") {
    form.StartProgress();
    if (AddNewLayer) AddLayer(st.app, 2);
    form.SetStep("Drawing text ...");
    space = doc->GetModelSpace();   // the same model space, taken again after the layer change
    const double d = Val(TxtInsert);
    const double h = Val(PDSize);
    const std::string separator = UserDecimalSeparator();
    const bool descriptions = TxtOption.size() >= 4 && TxtOption[3] == '1';
    for (std::int32_t i = 1; i <= PointCount; ++i) {
      const PointRecord& r = Points[static_cast<std::size_t>(i)];
      const auto& p = points[static_cast<std::size_t>(i - 1)];
      std::string label = ComposeLabel(TxtOption, r.ID, p[0], p[1], p[2], NumDecimals, separator);
      if (!label.empty()) space->AddText(label, {p[0] + d, p[1] + d, p[2]}, h);
      if (descriptions && !r.Description.empty()) space->AddText(r.Description, {p[0] + d, p[1] - d, p[2]}, h);
      SetProgress(form, i);
    }
    form.EndProgress();
  }
  dvp::ui::DoEvents();
  WaitUntilIdle(app);

  if (Delaunay != "001") RunTriangulation(st.app, points);
  else if (TerrainSurface) RunTerrain(st.app, points);

  form.SetStep("Finished");
  app.SetVisible(true);
  app.ZoomExtents();
  app.SetWindowState(1);
  // A drawing of an application the export started itself has no window a user could see
  // here: it is written to a file beside the points' workbook.
  if (st.startedHere) SaveStartedDrawing(*doc);
  UnloadMessageForm();
}

void FailurePath(ExportState& st, const std::string& description) {
  TryStatement([] { UnloadMessageForm(); });
  if (st.app) {
    auto& app = *st.app;
    if (st.savedAutoSave > 0) TryStatement([&] { app.SetAutoSaveInterval(st.savedAutoSave); });
    TryStatement([&] {
      auto doc = app.ActiveDocument();
      if (doc && st.savedRegenMode == 1) doc->SetVariable("REGENMODE", dvp::Value(1));
    });
    if (st.startedHere) {
      // Nobody saw this application: it goes away with its half-drawn drawing.
      TryStatement([&] { app.Quit(); });
      TryStatement([] { dvp::RevokeActiveObject(dvp::cad::kApplicationProgId); });
    } else {
      TryStatement([&] { app.SetVisible(true); });
      TryStatement([&] { app.ZoomExtents(); });
      TryStatement([&] { app.SetWindowState(1); });
    }
  }
  ShrinkTriangles();
  dvp::ui::MsgBox("Error in WritePoints: " + description, dvp::ui::vbExclamation, "Dorvane");
}

}  // namespace

void WritePoints() {
  if (Delaunay != "001" && PointCount > kMaxTriangulatedPoints) {
    dvp::ui::MsgBox("Too many points for triangulation", dvp::ui::vbInformation, "Dorvane");
    return;
  }
  if (RefuseCoordinatesOutOfRange()) return;
  TryStatement([] { dvp::ui::DoEvents(); });

  // Attaching: a running application, else a new hidden one with one new drawing.
  ExportState st;
  if (!TryStatement([&] { st.app = dvp::GetActiveObject<dvp::cad::Application>(dvp::cad::kApplicationProgId); })
           .empty() ||
      !st.app) {
    st.app.reset();
    TryStatement([&] {
      st.app = dvp::CreateObject<dvp::cad::Application>(dvp::cad::kApplicationClassId);
      st.startedHere = st.app != nullptr;
    });
    // A started application is a running one from now on, as the system's would be.
    if (st.startedHere) TryStatement([&] { dvp::RegisterActiveObject(dvp::cad::kApplicationProgId, st.app); });
  }
  auto quitStarted = [&] {
    if (!st.startedHere) return;
    TryStatement([&] { st.app->Quit(); });
    TryStatement([] { dvp::RevokeActiveObject(dvp::cad::kApplicationProgId); });
  };

  bool hasDocument = false;
  TryStatement([&] { hasDocument = st.app && st.app->ActiveDocument() != nullptr; });
  if (!hasDocument) {
    dvp::ui::MsgBox("No active document in AutoCAD", dvp::ui::vbInformation, "Dorvane");
    quitStarted();
    return;
  }
  bool unsaved = true;
  TryStatement([&] { unsaved = !st.app->ActiveDocument()->Saved(); });
  if (unsaved) {
    dvp::ui::MsgBox("Please save your work in the drawing window\r\n(you do not need to exit Dorvane Rori form)",
                    dvp::ui::vbInformation, "Dorvane");
    quitStarted();
    return;
  }
  TryStatement([] { UnloadMainForm(); });
  TryStatement([&] { st.app->SetVisible(false); });

  try {
    DrawAll(st);
  } catch (const std::exception& e) {
    FailurePath(st, dvp::DescriptionOf(e));
  }
}

}  // namespace dv
