// SPDX-License-Identifier: GPL-3.0-or-later
// Every test executable knows the source and build trees through DV_SOURCE_DIR and
// DV_BINARY_DIR, also when it is run by hand outside CTest.
#include <cstdlib>

namespace {
const int kTestEnvironment = [] {
  setenv("DV_SOURCE_DIR", DV_SOURCE_DIR_DEFAULT, 0);
  setenv("DV_BINARY_DIR", DV_BINARY_DIR_DEFAULT, 0);
  return 0;
}();
}  // namespace
