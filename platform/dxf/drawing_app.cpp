// SPDX-License-Identifier: GPL-3.0-or-later
#include "dvp/drawing_app.h"

#include "dvp/error.h"
#include "dvp/faults.h"
#include "dvp/files.h"
#include "dxf/cad_document.h"
#include "dxf/dxf_drawing.h"
#include "dxf/dxf_tags.h"

namespace dvp::cad {

// The flag is only stored here; CreateDrawingApplication passes false, so a new application starts
// hidden.
DrawingApplication::DrawingApplication(bool visible) : visible_(visible) {}
DrawingApplication::~DrawingApplication() = default;

// The empty path is rejected with kInvalidCall before the held document is touched. On success the
// new document replaces the one the application held, and quit_ is cleared so that a quit
// application can be used again.
std::shared_ptr<Document> DrawingApplication::OpenDrawing(const std::string& path) {
  faults::Check("Application.OpenDrawing");
  if (path.empty()) throw PlatformError("Invalid argument", errnum::kInvalidCall);
  document_ = detail::OpenDocument(path, fs::NativePath(path));
  quit_ = false;
  return document_;
}

// Like OpenDrawing, this replaces the held document and clears quit_, but the new document has no
// file behind it.
std::shared_ptr<Document> DrawingApplication::NewDrawing() {
  faults::Check("Application.NewDrawing");
  document_ = detail::NewDocument();
  quit_ = false;
  return document_;
}

// Only the application's own reference is dropped, so ActiveDocument then returns null. Visibility
// and the quit flag stay as they were.
void DrawingApplication::CloseDocument() {
  faults::Check("Application.CloseDocument");
  document_.reset();
}

// The getter and SetVisible check under the same name, so a fault registered for
// "Application.Visible" hits reads and writes alike.
bool DrawingApplication::Visible() const {
  faults::Check("Application.Visible");
  return visible_;
}

void DrawingApplication::SetVisible(bool on) {
  faults::Check("Application.Visible");
  visible_ = on;
}

std::shared_ptr<Document> DrawingApplication::ActiveDocument() const {
  faults::Check("Application.ActiveDocument");
  return document_;
}

bool DrawingApplication::IsQuiescent() const {
  faults::Check("Application.IsQuiescent");
  return true;
}

int DrawingApplication::AutoSaveInterval() const {
  faults::Check("Application.AutoSaveInterval");
  return auto_save_interval_;
}

// The accepted range is 0 to 600 inclusive. For example, 601 or -1 throws and leaves the previous
// interval in place.
void DrawingApplication::SetAutoSaveInterval(int minutes) {
  faults::Check("Application.AutoSaveInterval");
  if (minutes < 0 || minutes > 600) throw PlatformError("Invalid argument", errnum::kInvalidCall);
  auto_save_interval_ = minutes;
}

// No view is kept; the call is only counted in zoom_extents_count_.
void DrawingApplication::ZoomExtents() {
  faults::Check("Application.ZoomExtents");
  ++zoom_extents_count_;
}

// Only states 1, 2 and 3 are accepted. Anything else throws and leaves window_state_ unchanged.
void DrawingApplication::SetWindowState(int state) {
  faults::Check("Application.WindowState");
  if (state < 1 || state > 3) throw PlatformError("Invalid argument", errnum::kInvalidCall);
  window_state_ = state;
}

// The prog id is compared without regard to case. Each call returns a fresh ColorObject whose
// channels start at 0, 0, 0.
std::shared_ptr<Color> DrawingApplication::GetInterfaceObject(const std::string& progId) {
  faults::Check("Application.GetInterfaceObject");
  if (!dxf::EqualsNoCase(progId, kColorProgId))
    throw PlatformError("Problem in loading application", errnum::kCannotCreateObject);
  return std::make_shared<detail::ColorObject>();
}

// OpenDrawing and NewDrawing clear quit_ again.
void DrawingApplication::Quit() {
  faults::Check("Application.Quit");
  document_.reset();
  visible_ = false;
  quit_ = true;
}

// An empty path fails just as in OpenDrawing, before the native path is checked for a save in the
// drawing format.
void CheckDrawingSavable(const std::string& path) {
  if (path.empty()) throw PlatformError("Invalid argument", errnum::kInvalidCall);
  fs::CheckSavable(fs::NativePath(path), dxf::DrawingSave());
}

// An empty drawing is made at once, so ActiveDocument is non-null from the start.
std::shared_ptr<DrawingApplication> CreateDrawingApplication() {
  auto app = std::make_shared<DrawingApplication>(false);
  app->NewDrawing();
  return app;
}

// dynamic_pointer_cast yields null for a null document or one of another class, and both cases
// give an empty string.
std::string DrawingText(const std::shared_ptr<Document>& document) {
  auto ours = std::dynamic_pointer_cast<detail::DrawingDocument>(document);
  return ours ? ours->Text() : std::string();
}

std::vector<std::string> DrawingMended(const std::shared_ptr<Document>& document) {
  auto ours = std::dynamic_pointer_cast<detail::DrawingDocument>(document);
  return ours ? ours->Mended() : std::vector<std::string>();
}

// The pointer is wrapped as shared_ptr<Application>, so holders of the std::any must any_cast to
// that base type.
std::any CreateApplicationObject() {
  return std::any(std::shared_ptr<Application>(CreateDrawingApplication()));
}

}  // namespace dvp::cad
