// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the DXF suites: scratch folders, file contents, and the ezdxf probe script run by
// the system's Python.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dvp/drawing_app.h"
#include "read_file.h"

namespace dxftest {

// A fresh, empty folder for one test (removed by the next run of the same test).
std::filesystem::path ScratchDir(const std::string& test_name);
using dvtest::ReadFile;
void WriteFile(const std::filesystem::path& p, const std::string& text);
// The bytes of a damaged drawing kept in tests/data/damaged.
std::string DamagedDrawing(const std::string& name);

// The description of the PlatformError that `call` throws, or "(accepted)".
std::string Refusal(const std::function<void()>& call);

// True when /usr/bin/python3 has ezdxf.
bool HaveEzdxf();
// Runs tests/platform/dxf/ezdxf_probe.py with `args`; returns its standard output and sets
// `status` to its exit status. Its standard error is appended to the output.
std::string Probe(const std::string& args, int& status);

bool Sanitized();   // DV_SANITIZED=1

// A path in single quotes, for the probe's command line.
std::string Quoted(const std::filesystem::path& p);

// What the export draws into the active drawing, on new numbered layers with a true colour:
// two points, a 3-D polyline, two texts (one with a character outside ANSI_1252) and a mesh.
void DrawExport(dvp::cad::DrawingApplication& app);

// Handles of every object (group codes 5 and 105 outside the header) and the $HANDSEED, of a
// drawing in either form.
struct Handles {
  std::vector<std::uint64_t> used;
  std::uint64_t seed = 0;
};
Handles HandlesOf(const std::string& bytes);

// A test with a fresh scratch folder named after it, and the probe run as it must succeed.
class ScratchTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = ScratchDir(testing::UnitTest::GetInstance()->current_test_info()->name()); }
  std::string Probe(const std::string& args) {
    int status = 0;
    std::string out = dxftest::Probe(args, status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  std::filesystem::path dir_;
};

}  // namespace dxftest
