// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The moments a windowed run acts on the drawing: the export has shown the CAD application and
// zoomed to the drawing's extents (the drawing window shows the result), and the export found
// the drawing with unsaved changes (it refuses, and the drawing window offers Save). A CAD
// application registered through WatchedDrawing calls the handlers then.
#include <functional>
#include <memory>

#include "dvp/cad.h"

namespace host {

using DrawingShownHandler = std::function<void(const std::shared_ptr<dvp::cad::Document>& drawing)>;
using UnsavedFoundHandler = std::function<void()>;

// `app` as the export sees it, with `shown` called after every zoom to extents while the
// application is visible, and `unsaved` (may be empty) whenever the export asks whether the
// active drawing is saved and it is not.
std::shared_ptr<dvp::cad::Application> WatchedDrawing(std::shared_ptr<dvp::cad::Application> app,
                                                      DrawingShownHandler shown, UnsavedFoundHandler unsaved = {});

}  // namespace host
