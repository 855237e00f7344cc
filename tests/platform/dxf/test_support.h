#pragma once
// Helpers of the DXF suites: scratch folders, file contents, and the ezdxf probe script run by
// the system's Python.
#include <filesystem>
#include <string>

namespace dxftest {

// A fresh, empty folder for one test (removed by the next run of the same test).
std::filesystem::path ScratchDir(const std::string& test_name);
std::string ReadFile(const std::filesystem::path& p);
void WriteFile(const std::filesystem::path& p, const std::string& text);

// True when /usr/bin/python3 has ezdxf.
bool HaveEzdxf();
// Runs tests/platform/dxf/ezdxf_probe.py with `args`; returns its standard output and sets
// `status` to its exit status. Its standard error is appended to the output.
std::string Probe(const std::string& args, int& status);

bool Sanitized();   // DV_SANITIZED=1

}  // namespace dxftest
