// A CAD application that passes every call on and tells when the drawing has been shown.
#include "drawing_shown.h"

namespace host {

namespace {

class Watched final : public dvp::cad::Application {
 public:
  Watched(std::shared_ptr<dvp::cad::Application> inner, DrawingShownHandler handler)
      : inner_(std::move(inner)), handler_(std::move(handler)) {}

  bool Visible() const override { return inner_->Visible(); }
  void SetVisible(bool on) override { inner_->SetVisible(on); }
  std::shared_ptr<dvp::cad::Document> ActiveDocument() const override { return inner_->ActiveDocument(); }
  bool IsQuiescent() const override { return inner_->IsQuiescent(); }
  int AutoSaveInterval() const override { return inner_->AutoSaveInterval(); }
  void SetAutoSaveInterval(int minutes) override { inner_->SetAutoSaveInterval(minutes); }
  void ZoomExtents() override {
    inner_->ZoomExtents();
    if (handler_ && inner_->Visible())
      if (auto drawing = inner_->ActiveDocument()) handler_(drawing);
  }
  void SetWindowState(int state) override { inner_->SetWindowState(state); }
  std::shared_ptr<dvp::cad::Color> GetInterfaceObject(const std::string& progId) override {
    return inner_->GetInterfaceObject(progId);
  }
  void Quit() override { inner_->Quit(); }

 private:
  std::shared_ptr<dvp::cad::Application> inner_;
  DrawingShownHandler handler_;
};

}  // namespace

std::shared_ptr<dvp::cad::Application> WatchedDrawing(std::shared_ptr<dvp::cad::Application> app,
                                                      DrawingShownHandler handler) {
  return std::make_shared<Watched>(std::move(app), std::move(handler));
}

}  // namespace host
