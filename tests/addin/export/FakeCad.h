// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A CAD application for the export's tests: records every call, holds layers and system
// variables, and can be told to fail or to stay busy for a while.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dvp/cad.h"
#include "dvp/error.h"
#include "dvp/value.h"

namespace fake {

// One entry per entity added through ModelSpace. Add appends it to CadState::entities, and the
// Entity it returns keeps only its index there, so Handle is that index as text: the third entity
// added has handle "2".
struct Recorded {
  std::string kind;          // "POINT", "3DPOLY", "TEXT", "MESH", "3DFACE", "LWPOLY", "MIDTEXT"
  std::string layer;
  std::vector<double> xyz;   // point / text insertion / polyline or mesh vertices / face corners
                             // (LWPOLY: x y per vertex)
  std::string text;
  double height = 0;
  // The face index list exactly as passed to AddPolyfaceMesh; every other kind leaves it empty.
  std::vector<std::int16_t> faces;
  // Only Entity::Update sets this, so a test can tell which entities were updated after being
  // added.
  bool updated = false;
  double elevation = 0;      // LWPOLY
  bool closed = false;       // LWPOLY
  double rotation = 0;       // MIDTEXT, radians
};

// Every fake object holds this one state through a shared_ptr and keeps nothing of its own apart
// from Color's channels. Documents, layers and model spaces are made afresh on each call, and a
// test reads calls, entities, layers and variables here once the code under test is done.
struct CadState {
  std::vector<std::string> calls;                 // "SetVariable PDMODE 35", ...
  std::vector<Recorded> entities;
  // Layers::Add stores {-1, -1, -1} until SetTrueColor gives the layer its channels; Application's
  // constructor seeds layer "0" as white when the list is empty.
  std::vector<std::pair<std::string, std::array<int, 3>>> layers;   // name, rgb (-1 none)
  std::string activeLayer = "0";
  // GetVariable reads with at(), so a name not in this map throws std::out_of_range, while
  // SetVariable adds any name it is given.
  std::map<std::string, dvp::Value> vars{{"REGENMODE", dvp::Value(1)}, {"PDMODE", dvp::Value(0)},
                                         {"PDSIZE", dvp::Value(0.0)}};
  int autoSave = 10;
  bool visible = true;
  bool saved = true;
  bool hasDocument = true;
  // With busyAnswers = 2, IsQuiescent answers false, false, then true from then on.
  int busyAnswers = 0;                            // IsQuiescent answers false this often first
  // Matched as a prefix of the call name: "SetVariable" fails every SetVariable call, while
  // "SetVariable PDMODE" fails only that variable.
  std::string failOn;                             // a call name that throws
  std::string savedAs;
  bool quit = false;
  int windowState = 0;
  // The name is pushed before the failure test, so a call that throws still appears in calls; an
  // empty failOn never throws.
  void Check(const std::string& name) {
    calls.push_back(name);
    if (!failOn.empty() && name.rfind(failOn, 0) == 0) throw dvp::PlatformError("Fake failure in " + failOn);
  }
};

class Color : public dvp::cad::Color {
 public:
  explicit Color(std::shared_ptr<CadState> s) : s_(std::move(s)) {}
  // The call is recorded before the range test, so SetRGB(256, 0, 0) leaves "SetRGB 256 0 0" in
  // calls, throws, and keeps the earlier channels.
  void SetRGB(int r, int g, int b) override {
    s_->Check("SetRGB " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b));
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) throw dvp::PlatformError("Invalid argument");
    rgb_ = {r, g, b};
  }
  int Red() const override { return rgb_[0]; }
  int Green() const override { return rgb_[1]; }
  int Blue() const override { return rgb_[2]; }

 private:
  std::shared_ptr<CadState> s_;
  std::array<int, 3> rgb_{0, 0, 0};
};

class Entity : public dvp::cad::Entity {
 public:
  // The entity is held by index, not by reference, so it stays usable as entities grows.
  Entity(std::shared_ptr<CadState> s, std::size_t i) : s_(std::move(s)), i_(i) {}
  std::string Handle() const override { return std::to_string(i_); }
  std::string Layer() const override { return s_->entities[i_].layer; }
  void Update() override { s_->Check("Update"); s_->entities[i_].updated = true; }

 private:
  std::shared_ptr<CadState> s_;
  std::size_t i_;
};

class Layer : public dvp::cad::Layer {
 public:
  Layer(std::shared_ptr<CadState> s, std::size_t i) : s_(std::move(s)), i_(i) {}
  std::string Name() const override { return s_->layers[i_].first; }
  // The colour's three channels are copied now, so changing the Color later does not change the
  // layer.
  void SetTrueColor(const dvp::cad::Color& c) override {
    s_->Check("SetTrueColor " + Name());
    s_->layers[i_].second = {c.Red(), c.Green(), c.Blue()};
  }

 private:
  std::shared_ptr<CadState> s_;
  std::size_t i_;
};

class Layers : public dvp::cad::Layers {
 public:
  explicit Layers(std::shared_ptr<CadState> s) : s_(std::move(s)) {}
  int Count() const override { return static_cast<int>(s_->layers.size()); }
  std::shared_ptr<dvp::cad::Layer> Item(int i) const override {
    return std::make_shared<Layer>(s_, static_cast<std::size_t>(i));
  }
  std::shared_ptr<dvp::cad::Layer> Add(const std::string& name) override {
    s_->Check("AddLayer " + name);
    s_->layers.push_back({name, {-1, -1, -1}});
    return std::make_shared<Layer>(s_, s_->layers.size() - 1);
  }

 private:
  std::shared_ptr<CadState> s_;
};

class ModelSpace : public dvp::cad::ModelSpace {
 public:
  explicit ModelSpace(std::shared_ptr<CadState> s) : s_(std::move(s)) {}
  std::shared_ptr<dvp::cad::Entity> AddPoint(const std::array<double, 3>& p) override {
    s_->Check("AddPoint");
    // The entity takes the active layer at the time of the call, so SetActiveLayer must come first
    // for the entity to land on another layer.
    return Add({"POINT", s_->activeLayer, {p[0], p[1], p[2]}, "", 0, {}, false});
  }
  std::shared_ptr<dvp::cad::Entity> Add3DPoly(const std::vector<double>& xyz) override {
    s_->Check("Add3DPoly");
    return Add({"3DPOLY", s_->activeLayer, xyz, "", 0, {}, false});
  }
  std::shared_ptr<dvp::cad::Entity> AddText(const std::string& text, const std::array<double, 3>& at,
                                            double height) override {
    s_->Check("AddText");
    return Add({"TEXT", s_->activeLayer, {at[0], at[1], at[2]}, text, height, {}, false});
  }
  std::shared_ptr<dvp::cad::Entity> AddPolyfaceMesh(const std::vector<double>& v,
                                                    const std::vector<std::int16_t>& f) override {
    s_->Check("AddPolyfaceMesh");
    return Add({"MESH", s_->activeLayer, v, "", 0, f, false});
  }
  std::shared_ptr<dvp::cad::Entity> Add3DFace(const std::array<double, 12>& c) override {
    s_->Check("Add3DFace");
    return Add({"3DFACE", s_->activeLayer, {c.begin(), c.end()}, "", 0, {}, false});
  }
  std::shared_ptr<dvp::cad::Entity> AddLightWeightPolyline(const std::vector<double>& xy, double elevation,
                                                           bool closed) override {
    s_->Check("AddLightWeightPolyline");
    // Aggregate initialisation here stops at updated, so elevation and closed are set afterwards;
    // the same holds for rotation in AddMiddleText.
    Recorded r{"LWPOLY", s_->activeLayer, xy, "", 0, {}, false};
    r.elevation = elevation;
    r.closed = closed;
    return Add(std::move(r));
  }
  std::shared_ptr<dvp::cad::Entity> AddMiddleText(const std::string& text, const std::array<double, 3>& at,
                                                  double height, double rotation) override {
    s_->Check("AddMiddleText");
    Recorded r{"MIDTEXT", s_->activeLayer, {at[0], at[1], at[2]}, text, height, {}, false};
    r.rotation = rotation;
    return Add(std::move(r));
  }

 private:
  // Appends the record and returns an Entity whose index is the new last position, size() - 1.
  std::shared_ptr<dvp::cad::Entity> Add(Recorded r) {
    s_->entities.push_back(std::move(r));
    return std::make_shared<Entity>(s_, s_->entities.size() - 1);
  }
  std::shared_ptr<CadState> s_;
};

class Document : public dvp::cad::Document {
 public:
  explicit Document(std::shared_ptr<CadState> s) : s_(std::move(s)) {}
  // Empty until SaveAs is called, since savedAs starts empty.
  std::string FullName() const override { return s_->savedAs; }
  bool Saved() const override { return s_->saved; }
  dvp::Value GetVariable(const std::string& n) const override {
    s_->Check("GetVariable " + n);
    return s_->vars.at(n);
  }
  void SetVariable(const std::string& n, const dvp::Value& v) override {
    s_->Check("SetVariable " + n + " " + dvp::ToText(v));
    s_->vars[n] = v;
  }
  void Regen(int which) override { s_->Check("Regen " + std::to_string(which)); }
  // Only recorded: saved keeps its value, so Saved() answers whatever the test set.
  void Save() override { s_->Check("Save"); }
  void SaveAs(const std::string& path) override { s_->Check("SaveAs"); s_->savedAs = path; }
  std::shared_ptr<dvp::cad::ModelSpace> GetModelSpace() override { return std::make_shared<ModelSpace>(s_); }
  std::shared_ptr<dvp::cad::Layers> GetLayers() override { return std::make_shared<Layers>(s_); }
  // Finds the layer whose name equals activeLayer and returns nullptr when no layer in the list
  // has that name.
  std::shared_ptr<dvp::cad::Layer> ActiveLayer() const override {
    for (std::size_t i = 0; i < s_->layers.size(); ++i)
      if (s_->layers[i].first == s_->activeLayer) return std::make_shared<Layer>(s_, i);
    return nullptr;
  }
  void SetActiveLayer(const std::shared_ptr<dvp::cad::Layer>& l) override {
    // Only the name is kept, so the active layer is found again by name in ActiveLayer.
    s_->Check("SetActiveLayer " + l->Name());
    s_->activeLayer = l->Name();
  }

 private:
  std::shared_ptr<CadState> s_;
};

class Application : public dvp::cad::Application {
 public:
  // The document always starts with at least layer "0", matching activeLayer's starting value.
  explicit Application(std::shared_ptr<CadState> s) : s_(std::move(s)) {
    if (s_->layers.empty()) s_->layers.push_back({"0", {255, 255, 255}});
  }
  bool Visible() const override { return s_->visible; }
  void SetVisible(bool on) override { s_->Check(on ? "Visible true" : "Visible false"); s_->visible = on; }
  std::shared_ptr<dvp::cad::Document> ActiveDocument() const override {
    // Answers nullptr when a test sets hasDocument to false.
    return s_->hasDocument ? std::make_shared<Document>(s_) : nullptr;
  }
  // Not passed through Check, so polling for quiescence leaves no trace in calls and cannot be
  // made to fail.
  bool IsQuiescent() const override {
    if (s_->busyAnswers > 0) { --s_->busyAnswers; return false; }
    return true;
  }
  int AutoSaveInterval() const override { return s_->autoSave; }
  void SetAutoSaveInterval(int m) override { s_->Check("AutoSave " + std::to_string(m)); s_->autoSave = m; }
  void ZoomExtents() override { s_->Check("ZoomExtents"); }
  void SetWindowState(int st) override { s_->Check("WindowState " + std::to_string(st)); s_->windowState = st; }
  // The program id is recorded but not compared: any id yields a new Color bound to the same
  // state.
  std::shared_ptr<dvp::cad::Color> GetInterfaceObject(const std::string& progId) override {
    s_->Check("GetInterfaceObject " + progId);
    return std::make_shared<Color>(s_);
  }
  void Quit() override { s_->Check("Quit"); s_->quit = true; }

 private:
  std::shared_ptr<CadState> s_;
};

}  // namespace fake
