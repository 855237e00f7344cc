// SPDX-License-Identifier: GPL-3.0-or-later
// Install step: the add-in library registers itself as the automation server of
// "Dorvane2004P.Dorvane", so that `run` (and any other client) can create it by that name.
#include <system_error>

#include "com_loader.h"
#include "dvp/error.h"
#include "install_steps.h"
#include "user_root.h"

namespace {

host::RegisterInstallStep reg("register add-in library", [](const host::InstallContext& c) {
  const std::filesystem::path library = host::AddinLibrary();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(library, ec))
    throw dvp::PlatformError("The add-in library was not found at " + library.string() +
                             " (build the target 'Dorvane2004P', or set DORVANE_ADDIN)");
  host::RegisterServer(library);
  c.out << "add-in: " << library.string() << " registered as Dorvane2004P.Dorvane\n";
});

}  // namespace
