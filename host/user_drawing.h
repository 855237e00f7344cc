// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's drawing that a command draws into: checked and opened before anything is drawn.
#include <memory>
#include <ostream>
#include <string>

#include "dvp/document_lock.h"
#include "dvp/drawing_app.h"

namespace host {

// Checks that a drawing can be saved as `path`, marks it in use by this run in `lock` (another
// run of the product that has it open refuses it), and opens it in `app` (a new, empty drawing
// when no file is there yet), printing a line to `err` for each fault of its structure that the
// reading mended (the save writes the drawing back mended). On a problem prints
// "dorvane-rori COMMAND: PROBLEM" with what became of the file to `err` and returns null:
// nothing has been drawn then, and the file is as it was. Keep `lock` until the drawing is saved.
std::shared_ptr<dvp::cad::Document> OpenUserDrawing(dvp::cad::DrawingApplication& app, const std::string& command,
                                                    const std::string& path, dvp::fs::DocumentLock& lock,
                                                    std::ostream& err);

}  // namespace host
