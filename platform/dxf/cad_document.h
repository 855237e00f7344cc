// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawing objects behind dvp::cad: one DrawingDocument per open drawing; model space,
// layer collection, layers and entities are views that share the document's state.
#include <filesystem>
#include <memory>
#include <string>

#include "dvp/cad.h"
#include "dxf/dxf_drawing.h"

namespace dvp::cad::detail {

struct DocumentState {
  dxf::Drawing drawing;
  bool dirty = false;
  std::string full_name;                 // as given by the caller; empty when unbound
  std::filesystem::path file;            // native path of full_name
};

class ColorObject : public Color {
 public:
  void SetRGB(int red, int green, int blue) override;
  int Red() const override;
  int Green() const override;
  int Blue() const override;

 private:
  int r_ = 0, g_ = 0, b_ = 0;
};

class DrawingDocument : public Document {
 public:
  explicit DrawingDocument(std::shared_ptr<DocumentState> state) : s_(std::move(state)) {}
  std::string FullName() const override;
  bool Saved() const override;
  Value GetVariable(const std::string& name) const override;
  void SetVariable(const std::string& name, const Value& v) override;
  void Regen(int which) override;
  void Save() override;
  void SaveAs(const std::string& path) override;
  std::shared_ptr<ModelSpace> GetModelSpace() override;
  std::shared_ptr<Layers> GetLayers() override;
  std::shared_ptr<Layer> ActiveLayer() const override;
  void SetActiveLayer(const std::shared_ptr<Layer>& layer) override;
  std::string Text() const { return s_->drawing.ToText(); }   // the DXF text a save writes
  const std::vector<std::string>& Mended() const { return s_->drawing.Mended(); }

 private:
  std::shared_ptr<DocumentState> s_;
};

// A new drawing document: from the file at `native` (bound to `full_name`), or empty.
std::shared_ptr<Document> OpenDocument(const std::string& full_name, const std::filesystem::path& native);
std::shared_ptr<Document> NewDocument();

}  // namespace dvp::cad::detail
