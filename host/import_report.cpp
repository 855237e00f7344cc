#include "import_report.h"

#include <dlfcn.h>

#include <sstream>
#include <string>

#include "com_loader.h"
#include "dvp/error.h"

namespace host {

std::function<std::string()> ImportReportSource() {
  Registration reg;
  try {
    reg = FindRegistration(kAddinProgId);
  } catch (const dvp::PlatformError&) {
    return {};
  }
  void* lib = ::dlopen(reg.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return {};
  using ReportFn = const char* (*)();
  auto report = reinterpret_cast<ReportFn>(::dlsym(lib, "DorvaneImportReport"));
  ::dlclose(lib);   // drops only the reference taken here; the library stays loaded for the process
  if (!report) return {};
  return [report] { return std::string(report()); };
}

void PrintImportReport(std::ostream& out) {
  auto report = ImportReportSource();
  if (!report) return;
  std::istringstream lines(report());
  for (std::string line; std::getline(lines, line);) out << "[import] " << line << "\n";
}

}  // namespace host
