// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The CAD application as the export sees it: application, drawing (document), model space,
// layers, colours, system variables. Every member may fail with dvp::PlatformError.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvp/value.h"

namespace dvp::cad {

// Programmatic identifiers and the class id of a new application.
inline constexpr const char* kApplicationProgId = "AutoCAD.Application";
inline constexpr const char* kApplicationClassId = "{1365A45F-0C8F-4806-A26A-6B22AD37EC66}";
inline constexpr const char* kColorProgId = "AutoCAD.AcCmColor.16";

// A true-colour object (GetInterfaceObject("AutoCAD.AcCmColor.16")).
class Color {
 public:
  virtual ~Color() = default;
  virtual void SetRGB(int red, int green, int blue) = 0;  // each 0..255, else fails
  virtual int Red() const = 0;
  virtual int Green() const = 0;
  virtual int Blue() const = 0;
};

class Entity {
 public:
  virtual ~Entity() = default;
  virtual std::string Handle() const = 0;
  virtual std::string Layer() const = 0;
  virtual void Update() = 0;   // the new entity is displayed
};

class Layer {
 public:
  virtual ~Layer() = default;
  virtual std::string Name() const = 0;
  virtual void SetTrueColor(const Color& c) = 0;
};

class Layers {
 public:
  virtual ~Layers() = default;
  virtual int Count() const = 0;
  virtual std::shared_ptr<Layer> Item(int index) const = 0;       // 0-based
  virtual std::shared_ptr<Layer> Add(const std::string& name) = 0;
};

class ModelSpace {
 public:
  virtual ~ModelSpace() = default;
  virtual std::shared_ptr<Entity> AddPoint(const std::array<double, 3>& p) = 0;
  virtual std::shared_ptr<Entity> Add3DPoly(const std::vector<double>& xyz) = 0;   // 3 per vertex
  virtual std::shared_ptr<Entity> AddText(const std::string& text, const std::array<double, 3>& at,
                                          double height) = 0;
  // Vertices 3 per vertex; faces 4 vertex numbers (from 1) per face, the fourth 0 for a triangle.
  virtual std::shared_ptr<Entity> AddPolyfaceMesh(const std::vector<double>& vertices,
                                                  const std::vector<std::int16_t>& faces) = 0;
  // A 3DFACE through four corners, x y z each (a triangle gives its third corner twice).
  virtual std::shared_ptr<Entity> Add3DFace(const std::array<double, 12>& corners) = 0;
  // A 2-D polyline in plan at `elevation` through the vertices (x y each, at least two), the
  // last joined to the first when `closed`: a lightweight polyline (AddLightWeightPolyline with
  // its Elevation and Closed set; a 2-D POLYLINE in drawings older than lightweight polylines).
  virtual std::shared_ptr<Entity> AddLightWeightPolyline(const std::vector<double>& xy, double elevation,
                                                         bool closed) = 0;
  // A text centred on `middle` (AddText with the middle-centre alignment and its alignment point
  // at `middle`), turned `rotation` radians counter-clockwise.
  virtual std::shared_ptr<Entity> AddMiddleText(const std::string& text, const std::array<double, 3>& middle,
                                                double height, double rotation) = 0;
};

class Document {
 public:
  virtual ~Document() = default;
  virtual std::string FullName() const = 0;
  virtual bool Saved() const = 0;   // false exactly when there are changes not written to its file
  virtual Value GetVariable(const std::string& name) const = 0;
  virtual void SetVariable(const std::string& name, const Value& v) = 0;  // integer or double
  virtual void Regen(int which) = 0;
  virtual void Save() = 0;
  virtual void SaveAs(const std::string& path) = 0;
  virtual std::shared_ptr<ModelSpace> GetModelSpace() = 0;
  virtual std::shared_ptr<Layers> GetLayers() = 0;
  virtual std::shared_ptr<Layer> ActiveLayer() const = 0;
  virtual void SetActiveLayer(const std::shared_ptr<Layer>& layer) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool on) = 0;
  virtual std::shared_ptr<Document> ActiveDocument() const = 0;   // null when no drawing is open
  virtual bool IsQuiescent() const = 0;                           // GetAcadState().IsQuiescent
  virtual int AutoSaveInterval() const = 0;                       // Preferences.OpenSave
  virtual void SetAutoSaveInterval(int minutes) = 0;
  virtual void ZoomExtents() = 0;
  virtual void SetWindowState(int state) = 0;
  virtual std::shared_ptr<Color> GetInterfaceObject(const std::string& progId) = 0;
  virtual void Quit() = 0;
};

}  // namespace dvp::cad
