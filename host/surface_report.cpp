#include "surface_report.h"

#include <dlfcn.h>

#include <sstream>

#include "com_loader.h"
#include "dvp/error.h"

namespace host {

SurfaceReport TakeSurfaceReport() {
  SurfaceReport report;
  Registration reg;
  try {
    reg = FindRegistration(kAddinProgId);
  } catch (const dvp::PlatformError&) {
    return report;
  }
  void* lib = ::dlopen(reg.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return report;
  using ReportFn = const char* (*)();
  auto lines = [&](const char* symbol, std::vector<std::string>& into) {
    if (auto fn = reinterpret_cast<ReportFn>(::dlsym(lib, symbol))) {
      std::istringstream in(fn());
      for (std::string line; std::getline(in, line);) into.push_back(line);
    }
  };
  lines("DorvaneSurfaceFigures", report.figures);
  lines("DorvaneSurfaceNotes", report.notes);
  ::dlclose(lib);   // drops only the reference taken here; the library stays loaded
  return report;
}

void PrintSurfaceReport(std::ostream& out) {
  const SurfaceReport r = TakeSurfaceReport();
  for (const auto& line : r.figures) out << line << "\n";
  for (const auto& line : r.notes) out << "[surface] " << line << "\n";
}

}  // namespace host
