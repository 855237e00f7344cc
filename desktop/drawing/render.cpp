// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/render.h"

#include <unistd.h>

#include <QPainter>
#include <cerrno>
#include <cstring>

#include "drawing/dxf_scene.h"
#include "drawing/renderer.h"
#include "drawing/view_state.h"
#include "dvp/error.h"

namespace dvq::drawing {

QImage RenderScene(const Scene& scene, QSize size, double zoom, bool lineweights, bool hill_shading) {
  QImage image(size, QImage::Format_RGB32);
  std::vector<char> shown;
  // There is one entry per layer in layer order, nonzero unless the layer is off or frozen.
  for (const Layer& l : scene.layers) shown.push_back(!l.off && !l.frozen);
  QPainter painter(&image);
  Renderer renderer;
  renderer.SetLineweightsShown(lineweights);
  renderer.SetHillShading(hill_shading);
  const QSizeF area(size);
  // The view fits the extents first and then zooms about the middle of the picture.
  const ViewState view = ViewState::Fit(scene.extents, area).ZoomedAbout(QPointF(area.width() / 2, area.height() / 2), area, zoom);
  renderer.Render(painter, size, scene, view, shown);
  return image;
}

void WriteDrawingPng(const std::filesystem::path& dxf, const std::filesystem::path& png, QSize size, double zoom,
                     bool lineweights, bool hill_shading) {
  // A bad size is rejected before the drawing is loaded.
  if (size.width() < 1 || size.height() < 1 || size.width() > 16384 || size.height() > 16384)
    throw dvp::PlatformError("picture size must be 1 to 16384 pixels each way", dvp::errnum::kInvalidCall);
  const Scene scene = LoadScene(dxf);
  const QImage image = RenderScene(scene, size, zoom, lineweights, hill_shading);
  std::filesystem::path tmp = png;
  // The process id keeps the temporary names of concurrent writers apart; the PNG is replaced only
  // by the rename after a complete save.
  tmp += ".tmp" + std::to_string(::getpid());
  if (!image.save(QString::fromStdString(tmp.string()), "PNG")) {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing over the error being reported.
    std::filesystem::remove(tmp, ec);
    throw dvp::PlatformError(png.string() + ": cannot write the picture", dvp::errnum::kPathNotFound);
  }
  if (::rename(tmp.c_str(), png.c_str()) != 0) {
    // errno is saved before remove() can change it.
    int err = errno;
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    throw dvp::PlatformError(png.string() + ": " + std::strerror(err), dvp::errnum::kPathNotFound);
  }
}

}  // namespace dvq::drawing
