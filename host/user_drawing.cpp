// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the user's drawing only when the export's result can be kept in it.
#include "user_drawing.h"

#include "dvp/error.h"
#include "dvp/files.h"

namespace host {

std::shared_ptr<dvp::cad::Document> OpenUserDrawing(dvp::cad::DrawingApplication& app, const std::string& command,
                                                    const std::string& path, dvp::fs::DocumentLock& lock,
                                                    std::ostream& err) {
  try {
    dvp::cad::CheckDrawingSavable(path);
    // Taken before the drawing is read: what this run adds goes into what it read.
    lock = dvp::fs::DocumentLock::Take(dvp::fs::NativePath(path), "the drawing");
  } catch (const dvp::PlatformError& e) {
    err << "dorvane-rori " << command << ": " << e.description() << "; nothing was drawn\n";
    return nullptr;
  }
  try {
    auto doc = app.OpenDrawing(path);
    for (const auto& mend : dvp::cad::DrawingMended(doc))
      err << "dorvane-rori " << command << ": " << path
          << ": read past a fault in the drawing's structure, which its save mends: " << mend << "\n";
    return doc;
  } catch (const dvp::PlatformError& e) {
    lock.Release();
    err << "dorvane-rori " << command << ": " << e.description()
        << "; nothing was drawn and the file was left as it was\n";
    return nullptr;
  }
}

}  // namespace host
