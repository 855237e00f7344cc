// SPDX-License-Identifier: GPL-3.0-or-later
// New numbered layers for points and labels, in the chosen colour, and for the terrain surface.
#include "export/Layers.h"

#include <exception>

#include "core/Conversions.h"
#include "core/MainMod.h"
#include "dvp/error.h"
#include "dvp/ui.h"
#include "export/ACADMod.h"
#include "export/frmMessage.h"

namespace dv {

void AddLayer(const std::shared_ptr<dvp::cad::Application>& app, std::int16_t kind) {
  // Kind 1 gets the points prefix, and any other kind the text prefix, both in the shared
  // LayerColor.
  AddNumberedLayer(app, kind == 1 ? kPointsLayerPrefix : kTextLayerPrefix, LayerColor);
}

void AddNumberedLayer(const std::shared_ptr<dvp::cad::Application>& app, const std::string& prefix,
                      std::int32_t layerColor) {
  try {
    // A missing application or document raises error 91. The handlers below catch it, so no layer
    // is added.
    if (!app) throw dvp::PlatformError("Object variable or With block variable not set", 91);
    auto doc = app->ActiveDocument();
    if (!doc) throw dvp::PlatformError("Object variable or With block variable not set", 91);
    auto layers = doc->GetLayers();
    std::vector<std::string> names;
    int count = layers->Count();
    names.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) names.push_back(layers->Item(i)->Name());
    // Existing names are collected before the add, so the new number lies above every numbered
    // layer of this prefix.
    std::int32_t n = HighestLayerNumber(names, prefix);

    MessageForm().SetStep("Adding layer ...");

    std::int32_t next = CLng(static_cast<double>(n) + 1);
    auto layer = layers->Add(prefix + std::to_string(next));
    doc->SetActiveLayer(layer);

    auto color = app->GetInterfaceObject(dvp::cad::kColorProgId);
    // A missing colour object is raised after the layer was added and made active, so the layer
    // stays without its colour.
    if (!color) throw dvp::PlatformError("Object variable or With block variable not set", 91);
    std::int16_t red = 0, green = 0, blue = 0;
    // For example, kSurfaceColor (128 + 256·128 + 65536·128) splits into 128, 128, 128.
    SplitColor(layerColor, red, green, blue);
    color->SetRGB(red, green, blue);
    layer->SetTrueColor(*color);
  } catch (const dvp::PlatformError& e) {
    dvp::ui::MsgBox("Error in AddLayer: " + e.description(), dvp::ui::vbExclamation, "Dorvane");
  } catch (const std::exception& e) {
    dvp::ui::MsgBox(std::string("Error in AddLayer: ") + e.what(), dvp::ui::vbExclamation, "Dorvane");
  }
}

}  // namespace dv
