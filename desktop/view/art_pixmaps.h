// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The add-in's pictures (dv::art, two-colour rasters looked up by name) as Qt images.
#include <QColor>
#include <QImage>

#include <string>

namespace dvq {

// The picture of `name` at its own size; a null image for an unknown name.
QImage ArtImage(const std::string& name);
// The background colour of the picture (what surrounds it when its box is larger).
QColor ArtPaper(const std::string& name);

}  // namespace dvq
