#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs the whole test suite.
# Usage: scripts/test.sh            (release build in build/)
#        scripts/test.sh --sanitize (AddressSanitizer + UndefinedBehaviorSanitizer build in build-asan/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = "--sanitize" ]; then
  build="$here/build-asan"
  "$here/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_SANITIZE=ON
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export DV_SANITIZED=1
else
  build="$here/build"
  "$here/scripts/setup.sh" "$build"
fi
cd "$build"
ctest --output-on-failure -j"$(nproc)" --timeout 1200
