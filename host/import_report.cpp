#include "import_report.h"

#include <dlfcn.h>

#include <sstream>
#include <string>

#include "com_loader.h"
#include "dvp/error.h"

namespace host {

namespace {

// The add-in's report `symbol` as a function that takes it when called; empty when the add-in is
// not loaded or has no such report.
std::function<std::string()> ReportSource(const char* symbol) {
  Registration reg;
  try {
    reg = FindRegistration(kAddinProgId);
  } catch (const dvp::PlatformError&) {
    return {};
  }
  void* lib = ::dlopen(reg.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return {};
  using ReportFn = const char* (*)();
  auto report = reinterpret_cast<ReportFn>(::dlsym(lib, symbol));
  ::dlclose(lib);   // drops only the reference taken here; the library stays loaded for the process
  if (!report) return {};
  return [report] { return std::string(report()); };
}

// Prints each line of the add-in's report `symbol` after `tag`.
void PrintReport(std::ostream& out, const char* symbol, const char* tag) {
  auto report = ReportSource(symbol);
  if (!report) return;
  std::istringstream lines(report());
  for (std::string line; std::getline(lines, line);) out << tag << " " << line << "\n";
}

}  // namespace

std::function<std::string()> ImportReportSource() { return ReportSource("DorvaneImportReport"); }

void PrintImportReport(std::ostream& out) { PrintReport(out, "DorvaneImportReport", "[import]"); }

void PrintDataAreaReport(std::ostream& out) { PrintReport(out, "DorvaneDataAreaReport", "[data]"); }

}  // namespace host
