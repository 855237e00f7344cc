// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin_report.h"

#include <dlfcn.h>

#include <sstream>

#include "com_loader.h"
#include "dvp/error.h"

namespace host {

// Yields an empty function when the registration lookup throws, when the library is not already
// loaded, or when it has no such symbol.
std::function<std::string()> AddinReportSource(const char* symbol) {
  Registration reg;
  try {
    reg = FindRegistration(kAddinProgId);
  } catch (const dvp::PlatformError&) {
    return {};
  }
  // RTLD_NOLOAD only returns a handle for a library already in the process and never loads it, so
  // an add-in not yet loaded gives no report.
  void* lib = ::dlopen(reg.library.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!lib) return {};
  using ReportFn = const char* (*)();
  auto report = reinterpret_cast<ReportFn>(::dlsym(lib, symbol));
  ::dlclose(lib);   // drops only the reference taken here; the library stays loaded for the process
  if (!report) return {};
  // The report function is called again on each invocation, so every call takes the report's
  // current text.
  return [report] { return std::string(report()); };
}

std::vector<std::string> AddinReportLines(const char* symbol) {
  std::vector<std::string> lines;
  if (auto report = AddinReportSource(symbol)) {
    // Each newline ends a line, a last line without one is kept too, and an empty report gives no
    // lines.
    std::istringstream in(report());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  return lines;
}

}  // namespace host
