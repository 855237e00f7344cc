// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Dorvane, the add-in's one automation class ("Dorvane2004P.Dorvane"). It holds no state of its
// own; everything lives module-wide in the library.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "dvp/objects.h"

namespace dv {

inline constexpr const char* kProgId = "Dorvane2004P.Dorvane";
inline constexpr const char* kClsid = "{5E3B2A71-8C4D-4F19-9A62-3D7B1C0E8F24}";
inline constexpr const char* kClassDescription = "Dorvane";
inline constexpr const char* kLibraryHelpString = "Dorvane Rori Dynamic Link Library fro AutoCAD 2004-6";

class Dorvane : public dvp::Dispatch {
 public:
  Dorvane();
  ~Dorvane() override;
  Dorvane(const Dorvane&) = delete;
  Dorvane& operator=(const Dorvane&) = delete;

  // Opens the main window over the active worksheet; returns when it has closed. Always 0.
  std::int32_t RunProcess();
  // Uninstalls the product: 0 when done (after saying so), 1 when the user did not confirm.
  std::int32_t StopDorvane();

  // Late binding: "RunProcess" and "StopDorvane" (any case), no arguments.
  dvp::Value Invoke(const std::string& name, const std::vector<dvp::Value>& args) override;

  // Objects of the class alive now (the library may be unloaded at 0).
  static long LiveObjects();
};

}  // namespace dv
