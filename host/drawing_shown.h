#pragma once
// The moment a windowed run shows the drawing: the export has shown the CAD application and
// zoomed to the drawing's extents. A CAD application registered through WatchedDrawing calls
// the handler then, with the drawing it shows.
#include <functional>
#include <memory>

#include "dvp/cad.h"

namespace host {

using DrawingShownHandler = std::function<void(const std::shared_ptr<dvp::cad::Document>& drawing)>;

// `app` as the export sees it, with `handler` called after every zoom to extents while the
// application is visible.
std::shared_ptr<dvp::cad::Application> WatchedDrawing(std::shared_ptr<dvp::cad::Application> app,
                                                      DrawingShownHandler handler);

}  // namespace host
