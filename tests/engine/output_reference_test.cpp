// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane's output on a fixed collection of point sets (random clouds of 5 to 35000 points,
// terrains, integer grids in input and shuffled order, cospherical and coplanar sets, two planes,
// cubes, hull-only output, every error code, scrambled lattices) must stay byte for byte what the
// table output_reference.tsv records. output_reference.py makes the sets, runs the program and
// compares; it also re-derives the table ("write") when a change of output is intended.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_dorvane.hpp"

namespace dv {
namespace {

TEST(OutputReference, EverySetKeepsItsResultBytes) {
  const char* src = std::getenv("DV_SOURCE_DIR");
  ASSERT_NE(src, nullptr);
  const std::string cmd = "/usr/bin/python3 " + std::string(src) + "/tests/engine/output_reference.py check " +
                          test::dorvane_binary() + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  const int status = ::pclose(p);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("sets keep their output"), std::string::npos) << out;
}

}  // namespace
}  // namespace dv
