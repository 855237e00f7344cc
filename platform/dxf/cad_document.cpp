// SPDX-License-Identifier: GPL-3.0-or-later
#include "dxf/cad_document.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <system_error>

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/files.h"

namespace dvp::cad::detail {

namespace {

[[noreturn]] void InvalidArgument() { throw PlatformError("Invalid argument", errnum::kInvalidCall); }

// Colour components must lie in 0..255, both ends included.
void CheckComponent(int c) {
  if (c < 0 || c > 255) InvalidArgument();
}

// Keeps only the handle and the layer name it was given when made; it holds no link to the
// document, so Layer() stays the same even after the drawing's active layer changes.
class DrawingEntity : public Entity {
 public:
  DrawingEntity(std::uint64_t handle, std::string layer) : handle_(handle), layer_(std::move(layer)) {}
  std::string Handle() const override {
    faults::Check("Entity.Handle");
    return dxf::FormatHandle(handle_);
  }
  std::string Layer() const override {
    faults::Check("Entity.Layer");
    return layer_;
  }
  void Update() override { faults::Check("Entity.Update"); }   // nothing to redraw

 private:
  std::uint64_t handle_;
  std::string layer_;
};

// Names a layer by its index in the shared drawing; the shared state stays alive while this object
// does, and Name() reads the current name on each call.
class DrawingLayer : public Layer {
 public:
  DrawingLayer(std::shared_ptr<DocumentState> s, size_t index) : s_(std::move(s)), index_(index) {}
  std::string Name() const override {
    faults::Check("Layer.Name");
    return s_->drawing.LayerName(index_);
  }
  void SetTrueColor(const Color& c) override {
    faults::Check("Layer.TrueColor");
    int r = c.Red(), g = c.Green(), b = c.Blue();
    // All three components are checked before the drawing changes, so a bad one leaves the colour
    // and the dirty flag as they were.
    CheckComponent(r), CheckComponent(g), CheckComponent(b);
    s_->drawing.SetLayerColor(index_, r, g, b);
    s_->dirty = true;
  }
  // state() and index() let SetActiveLayer tell whether a layer belongs to this document.
  const DocumentState* state() const { return s_.get(); }
  size_t index() const { return index_; }

 private:
  std::shared_ptr<DocumentState> s_;
  size_t index_;
};

class DrawingLayers : public Layers {
 public:
  explicit DrawingLayers(std::shared_ptr<DocumentState> s) : s_(std::move(s)) {}
  int Count() const override {
    faults::Check("Layers.Count");
    return static_cast<int>(s_->drawing.LayerCount());
  }
  std::shared_ptr<Layer> Item(int index) const override {
    faults::Check("Layers.Item");
    // Zero-based: an index equal to Count() is refused.
    if (index < 0 || static_cast<size_t>(index) >= s_->drawing.LayerCount())
      throw PlatformError("Invalid index", errnum::kInvalidCall);
    return std::make_shared<DrawingLayer>(s_, static_cast<size_t>(index));
  }
  std::shared_ptr<Layer> Add(const std::string& name) override {
    faults::Check("Layers.Add");
    // Names the CAD program refuses: empty, control characters, or any of <>/\":;?*|=`
    bool bad = name.empty() || name.find_first_of("<>/\\\":;?*|=`") != std::string::npos ||
               std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    if (bad) throw PlatformError("Invalid input", errnum::kInvalidCall);
    // The document counts as changed only when the layer count grew, so an Add that leaves the
    // table as it was keeps Saved() as it was.
    size_t before = s_->drawing.LayerCount();
    size_t i = s_->drawing.AddLayer(name);
    if (s_->drawing.LayerCount() != before) s_->dirty = true;
    return std::make_shared<DrawingLayer>(s_, i);
  }

 private:
  std::shared_ptr<DocumentState> s_;
};

// Each Add method hands its input to the drawing, which returns the new entity's handle; Made
// marks the document changed and wraps the handle.
class DrawingModelSpace : public ModelSpace {
 public:
  explicit DrawingModelSpace(std::shared_ptr<DocumentState> s) : s_(std::move(s)) {}
  std::shared_ptr<Entity> AddPoint(const std::array<double, 3>& p) override {
    faults::Check("ModelSpace.AddPoint");
    return Made(s_->drawing.AddPoint(p));
  }
  std::shared_ptr<Entity> Add3DPoly(const std::vector<double>& xyz) override {
    faults::Check("ModelSpace.Add3DPoly");
    return Made(s_->drawing.Add3DPolyline(xyz));
  }
  std::shared_ptr<Entity> AddText(const std::string& text, const std::array<double, 3>& at,
                                  double height) override {
    faults::Check("ModelSpace.AddText");
    return Made(s_->drawing.AddText(text, at, height));
  }
  std::shared_ptr<Entity> AddPolyfaceMesh(const std::vector<double>& vertices,
                                          const std::vector<std::int16_t>& faces) override {
    faults::Check("ModelSpace.AddPolyfaceMesh");
    return Made(s_->drawing.AddPolyfaceMesh(vertices, faces));
  }
  std::shared_ptr<Entity> Add3DFace(const std::array<double, 12>& corners) override {
    faults::Check("ModelSpace.Add3DFace");
    return Made(s_->drawing.Add3DFace(corners));
  }
  std::shared_ptr<Entity> AddLightWeightPolyline(const std::vector<double>& xy, double elevation,
                                                 bool closed) override {
    faults::Check("ModelSpace.AddLightWeightPolyline");
    return Made(s_->drawing.Add2DPolyline(xy, elevation, closed));
  }
  std::shared_ptr<Entity> AddMiddleText(const std::string& text, const std::array<double, 3>& middle,
                                        double height, double rotation) override {
    faults::Check("ModelSpace.AddMiddleText");
    return Made(s_->drawing.AddMiddleText(text, middle, height, rotation));
  }

 private:
  std::shared_ptr<Entity> Made(std::uint64_t handle) {
    s_->dirty = true;
    // The layer name is read after the entity was added: the active layer at that moment.
    return std::make_shared<DrawingEntity>(handle, s_->drawing.ActiveLayerName());
  }
  std::shared_ptr<DocumentState> s_;
};

// Upper-case name without a leading "$".
std::string VariableKey(const std::string& name) {
  // Only one leading "$" is removed: "$clayer" gives "CLAYER".
  std::string key = name;
  if (!key.empty() && key[0] == '$') key.erase(0, 1);
  for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

[[noreturn]] void UnknownVariable() {
  throw PlatformError("Error getting system variable", errnum::kInvalidCall);
}

// Numbers and Booleans are accepted (True as -1), text gives Type mismatch; the value must be
// whole and within -32768..32767, so 3.0 gives 3 and 2.5 is refused.
long long IntegerArgument(const Value& v) {
  double d;
  if (v.isNumber()) d = v.number();
  else if (v.isBoolean()) d = v.boolean() ? -1 : 0;
  else throw PlatformError("Type mismatch", errnum::kTypeMismatch);
  if (!std::isfinite(d) || d != std::floor(d) || d < -32768 || d > 32767) InvalidArgument();
  return static_cast<long long>(d);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void ColorObject::SetRGB(int red, int green, int blue) {
  faults::Check("Color.SetRGB");
  CheckComponent(red), CheckComponent(green), CheckComponent(blue);
  // Set only once all three components have passed the check.
  r_ = red, g_ = green, b_ = blue;
}
int ColorObject::Red() const {
  faults::Check("Color.Red");
  return r_;
}
int ColorObject::Green() const {
  faults::Check("Color.Green");
  return g_;
}
int ColorObject::Blue() const {
  faults::Check("Color.Blue");
  return b_;
}

// ---------------------------------------------------------------------------------------------

std::string DrawingDocument::FullName() const {
  faults::Check("Document.FullName");
  return s_->full_name;
}

bool DrawingDocument::Saved() const {
  faults::Check("Document.Saved");
  return !s_->dirty;
}

Value DrawingDocument::GetVariable(const std::string& name) const {
  faults::Check("Document.GetVariable");
  const std::string key = VariableKey(name);
  const auto& d = s_->drawing;
  auto raw = d.Variable(key);
  // When the drawing stores no value, PDMODE reads as 0 and REGENMODE as 1.
  if (key == "PDMODE" || key == "REGENMODE") {
    long long v = key == "REGENMODE" ? 1 : 0;
    if (raw) dxf::ParseInt(*raw, v);
    return Value(static_cast<int>(v));
  }
  if (key == "PDSIZE") {
    double v = 0;
    if (raw) dxf::ParseDouble(*raw, v);
    return Value(v);
  }
  if (key == "CLAYER") return Value(d.ActiveLayerName());
  if (key == "ACADVER") return Value(d.Version());
  // The stored code page is returned trimmed, or "ANSI_1252" when the drawing has none.
  if (key == "DWGCODEPAGE") return Value(std::string(dxf::Trim(raw.value_or("ANSI_1252"))));
  if (key == "HANDSEED") return Value(dxf::FormatHandle(d.NextHandle()));
  // Any other name throws; UnknownVariable never returns.
  UnknownVariable();
}

void DrawingDocument::SetVariable(const std::string& name, const Value& v) {
  faults::Check("Document.SetVariable");
  const std::string key = VariableKey(name);
  auto& d = s_->drawing;
  if (key == "PDMODE") {
    long long m = IntegerArgument(v);
    // The mode must be 0..100 and its low five bits at most 4: 35 (32 + 3) and 66 (64 + 2) pass, 5
    // and 37 (32 + 5) fail.
    if (m < 0 || m > 100 || (m % 32) > 4 || (m & ~127LL) != 0) InvalidArgument();
    // Stored under DXF group code 70, an integer; PDSIZE below uses 40, a real.
    d.SetVariable(key, 70, std::to_string(m));
  } else if (key == "REGENMODE") {
    long long m = IntegerArgument(v);
    if (m != 0 && m != 1) InvalidArgument();
    d.SetVariable(key, 70, std::to_string(m));
  } else if (key == "PDSIZE") {
    if (!v.isNumber()) throw PlatformError("Type mismatch", errnum::kTypeMismatch);
    if (!std::isfinite(v.number())) InvalidArgument();
    d.SetVariable(key, 40, dxf::FormatDouble(v.number()));
  } else if (key == "CLAYER") {
    if (!v.isText()) throw PlatformError("Type mismatch", errnum::kTypeMismatch);
    // The named layer must already be in the table.
    auto layer = d.FindLayer(v.text());
    if (!layer) InvalidArgument();
    d.SetActiveLayer(*layer);
  } else if (key == "ACADVER" || key == "DWGCODEPAGE" || key == "HANDSEED") {
    // Read-only variables and unknown names are refused with the same message.
    throw PlatformError("Error setting system variable", errnum::kInvalidCall);   // read-only
  } else {
    throw PlatformError("Error setting system variable", errnum::kInvalidCall);
  }
  // Reached only after a successful set, which marks the document changed even when the value is
  // unchanged.
  s_->dirty = true;
}

void DrawingDocument::Regen(int which) {
  faults::Check("Document.Regen");
  // Only checks the argument; nothing is drawn.
  if (which != 0 && which != 1) InvalidArgument();   // active viewport or all viewports
}

void DrawingDocument::Save() {
  faults::Check("Document.Save");
  // A document from NewDocument has no file, so Save is refused until SaveAs.
  if (s_->file.empty())
    throw PlatformError("The drawing has no file name yet: save it with a name first", errnum::kInvalidCall);
  // If SaveTo throws, the dirty flag stays set.
  s_->drawing.SaveTo(s_->file);
  s_->dirty = false;
}

void DrawingDocument::SaveAs(const std::string& path) {
  faults::Check("Document.SaveAs");
  if (path.empty()) InvalidArgument();
  std::filesystem::path native = fs::NativePath(path);
  // The name and file are replaced only after the write succeeded, so a failed SaveAs keeps the
  // old ones.
  s_->drawing.SaveTo(native);
  s_->full_name = path;
  s_->file = native;
  s_->dirty = false;
}

std::shared_ptr<ModelSpace> DrawingDocument::GetModelSpace() {
  faults::Check("Document.ModelSpace");
  // Each call gives a new wrapper over the same state, so changes made through one show in all.
  return std::make_shared<DrawingModelSpace>(s_);
}

std::shared_ptr<Layers> DrawingDocument::GetLayers() {
  faults::Check("Document.Layers");
  return std::make_shared<DrawingLayers>(s_);
}

std::shared_ptr<Layer> DrawingDocument::ActiveLayer() const {
  faults::Check("Document.ActiveLayer");
  auto i = s_->drawing.FindLayer(s_->drawing.ActiveLayerName());
  // Layer "0" is looked up, and added when the table lacks it.
  if (!i) {   // $CLAYER names no layer of the table: the drawing's layer 0 stands in
    i = s_->drawing.FindLayer("0");
    if (!i) i = s_->drawing.AddLayer("0");
  }
  return std::make_shared<DrawingLayer>(s_, *i);
}

void DrawingDocument::SetActiveLayer(const std::shared_ptr<Layer>& layer) {
  faults::Check("Document.ActiveLayer");
  // Only layers made by this document's classes pass; any other Layer gives Object required.
  auto* ours = dynamic_cast<const DrawingLayer*>(layer.get());
  if (!ours) throw PlatformError("Object required", errnum::kObjectRequired);
  if (ours->state() != s_.get()) InvalidArgument();   // a layer of another drawing
  s_->drawing.SetActiveLayer(ours->index());
  s_->dirty = true;
}

// ---------------------------------------------------------------------------------------------

std::shared_ptr<Document> OpenDocument(const std::string& full_name, const std::filesystem::path& native) {
  auto s = std::make_shared<DocumentState>();
  std::error_code ec;
  // A path that does not exist, or whose check fails, gives a new drawing bound to that file, so
  // Save writes it there.
  if (std::filesystem::exists(native, ec)) {
    if (std::filesystem::is_directory(native, ec))
      throw PlatformError("Cannot open the drawing '" + native.string() + "': it is a folder", errnum::kPathNotFound);
    s->drawing = dxf::Drawing::Load(native);
  } else {
    s->drawing = dxf::Drawing::New();
  }
  s->full_name = full_name;
  s->file = native;
  return std::make_shared<DrawingDocument>(s);
}

std::shared_ptr<Document> NewDocument() {
  auto s = std::make_shared<DocumentState>();
  // The full name and file stay empty.
  s->drawing = dxf::Drawing::New();
  return std::make_shared<DrawingDocument>(s);
}

}  // namespace dvp::cad::detail
