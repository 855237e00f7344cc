// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The add-in's pictures, drawn in code and looked up by name, so that any view can show them:
// the 20 point figures of the point style dialog (each in a normal and a highlighted look) and
// the normal and hover pictures of the buttons.
#include <optional>
#include <string>
#include <vector>

namespace dv::art {

// A two-colour raster: '#' is ink, '.' is background.
struct Image {
  int width = 0, height = 0;
  std::vector<std::string> rows;
  std::string ink, paper;   // "#RRGGBB"
};

// Point figure of picture index 0..19 (column = figure, row = surround): "figure07",
// highlighted "figure07_sel".
std::string FigureName(int index, bool highlighted);
// Button pictures by glyph ("ok", "cancel", "set", "file", "color", "style", "text", "globe",
// "export", "help", "surface", "save"): "btn_ok_out" and "btn_ok_over".
std::string ButtonPictureName(const std::string& glyph, bool over);

// The picture of a name above, the hover button's templates "hover_out"/"hover_over", and
// "logo"; nullopt for an unknown name.
std::optional<Image> Find(const std::string& name);

// The picture as an XPM image (for views that load images from text).
std::string ToXpm(const std::string& name, const Image& image);

}  // namespace dv::art
