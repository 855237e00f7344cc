#include "import_report.h"

#include <dlfcn.h>

#include <sstream>
#include <string>

#include "com_loader.h"
#include "dvp/error.h"

namespace host {

namespace {

// Prints each line of the add-in's report `symbol` after `tag`.
void PrintReport(std::ostream& out, const char* symbol, const char* tag) {
  Registration reg;
  try {
    reg = FindRegistration(kAddinProgId);
  } catch (const dvp::PlatformError&) {
    return;
  }
  void* lib = ::dlopen(reg.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return;
  using ReportFn = const char* (*)();
  if (auto report = reinterpret_cast<ReportFn>(::dlsym(lib, symbol))) {
    std::istringstream lines(report());
    for (std::string line; std::getline(lines, line);) out << tag << " " << line << "\n";
  }
  ::dlclose(lib);   // drops only the reference taken here; the library stays loaded
}

}  // namespace

void PrintImportReport(std::ostream& out) { PrintReport(out, "DorvaneImportReport", "[import]"); }

void PrintDataAreaReport(std::ostream& out) { PrintReport(out, "DorvaneDataAreaReport", "[data]"); }

}  // namespace host
