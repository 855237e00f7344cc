// SPDX-License-Identifier: GPL-3.0-or-later
// A CAD application that passes every call on and tells when the drawing has been shown, and when
// the export found it unsaved.
#include "drawing_shown.h"

namespace host {

namespace {

// The active drawing as the export sees it: every call passed on; a Saved() that answers false
// is told.
class WatchedDocument final : public dvp::cad::Document {
 public:
  WatchedDocument(std::shared_ptr<dvp::cad::Document> inner, UnsavedFoundHandler unsaved)
      : inner_(std::move(inner)), unsaved_(std::move(unsaved)) {}

  std::string FullName() const override { return inner_->FullName(); }
  // Asks the wrapped drawing and returns its answer unchanged, so the export still refuses an
  // unsaved drawing. The handler runs on every call that answers false, so asking twice calls it
  // twice.
  bool Saved() const override {
    const bool saved = inner_->Saved();
    if (!saved) unsaved_();
    return saved;
  }
  dvp::Value GetVariable(const std::string& name) const override { return inner_->GetVariable(name); }
  void SetVariable(const std::string& name, const dvp::Value& v) override { inner_->SetVariable(name, v); }
  void Regen(int which) override { inner_->Regen(which); }
  void Save() override { inner_->Save(); }
  void SaveAs(const std::string& path) override { inner_->SaveAs(path); }
  std::shared_ptr<dvp::cad::ModelSpace> GetModelSpace() override { return inner_->GetModelSpace(); }
  std::shared_ptr<dvp::cad::Layers> GetLayers() override { return inner_->GetLayers(); }
  std::shared_ptr<dvp::cad::Layer> ActiveLayer() const override { return inner_->ActiveLayer(); }
  void SetActiveLayer(const std::shared_ptr<dvp::cad::Layer>& layer) override { inner_->SetActiveLayer(layer); }

 private:
  std::shared_ptr<dvp::cad::Document> inner_;
  // Never empty here: ActiveDocument wraps a drawing only when a handler was given, so Saved calls
  // it without a check.
  UnsavedFoundHandler unsaved_;
};

// Every member passes the call to inner_; only ActiveDocument and ZoomExtents add anything.
class Watched final : public dvp::cad::Application {
 public:
  Watched(std::shared_ptr<dvp::cad::Application> inner, DrawingShownHandler shown, UnsavedFoundHandler unsaved)
      : inner_(std::move(inner)), shown_(std::move(shown)), unsaved_(std::move(unsaved)) {}

  bool Visible() const override { return inner_->Visible(); }
  void SetVisible(bool on) override { inner_->SetVisible(on); }
  std::shared_ptr<dvp::cad::Document> ActiveDocument() const override {
    auto doc = inner_->ActiveDocument();
    // A null drawing stays null. Without an unsaved handler the export gets the inner drawing
    // itself, not a wrapper. With a handler, each call makes a new wrapper around the same
    // drawing.
    if (!doc || !unsaved_) return doc;
    return std::make_shared<WatchedDocument>(std::move(doc), unsaved_);
  }
  bool IsQuiescent() const override { return inner_->IsQuiescent(); }
  int AutoSaveInterval() const override { return inner_->AutoSaveInterval(); }
  void SetAutoSaveInterval(int minutes) override { inner_->SetAutoSaveInterval(minutes); }
  // The zoom runs first, so the handler sees the drawing as zoomed.
  void ZoomExtents() override {
    inner_->ZoomExtents();
    // The handler runs only when the application is visible and has an active drawing. It gets the
    // inner drawing, not a WatchedDocument, so a Saved call from the handler does not call the
    // unsaved handler.
    if (shown_ && inner_->Visible())
      if (auto drawing = inner_->ActiveDocument()) shown_(drawing);
  }
  void SetWindowState(int state) override { inner_->SetWindowState(state); }
  std::shared_ptr<dvp::cad::Color> GetInterfaceObject(const std::string& progId) override {
    return inner_->GetInterfaceObject(progId);
  }
  void Quit() override { inner_->Quit(); }

 private:
  std::shared_ptr<dvp::cad::Application> inner_;
  DrawingShownHandler shown_;
  UnsavedFoundHandler unsaved_;
};

}  // namespace

std::shared_ptr<dvp::cad::Application> WatchedDrawing(std::shared_ptr<dvp::cad::Application> app,
                                                      DrawingShownHandler shown, UnsavedFoundHandler unsaved) {
  // The returned object keeps `app` alive through its shared_ptr.
  return std::make_shared<Watched>(std::move(app), std::move(shown), std::move(unsaved));
}

}  // namespace host
