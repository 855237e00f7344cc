// Opening the user's drawing only when the export's result can be kept in it.
#include "user_drawing.h"

#include "dvp/error.h"

namespace host {

std::shared_ptr<dvp::cad::Document> OpenUserDrawing(dvp::cad::DrawingApplication& app, const std::string& command,
                                                    const std::string& path, std::ostream& err) {
  try {
    dvp::cad::CheckDrawingSavable(path);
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
    err << "dorvane-rori " << command << ": " << e.description()
        << "; nothing was drawn and the file was left as it was\n";
    return nullptr;
  }
}

}  // namespace host
