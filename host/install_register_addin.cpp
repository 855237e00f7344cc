// Install step: the add-in library registers itself as the automation server of
// "Dorvane2004P.Dorvane", so that `run` (and any other client) can create it by that name.
#include "com_loader.h"
#include "dvp/error.h"
#include "install_steps.h"

namespace {

host::RegisterInstallStep reg("register add-in library", [](const host::InstallContext& c) {
  const std::filesystem::path library = host::FindAddinLibrary(c.hostProgram);
  if (library.empty())
    throw dvp::PlatformError("The add-in library Dorvane2004P.so was not found beside " +
                             c.hostProgram.string() + " (set DORVANE_ADDIN_LIBRARY to its path)");
  host::RegisterServer(library);
  c.out << "Registered the add-in library " << library.string() << " as Dorvane2004P.Dorvane\n";
});

}  // namespace
