#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's picture of the add-in over a document in Calc, made from the real windows on Qt's
# offscreen platform with a headless Calc of its own (started and stopped by the tool).
# Usage: scripts/calc-screenshot.sh [BUILD_DIR] [OUT_FILE]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=${2:-"$here/docs/screenshots/calc-range-prompt.png"}
[ -f "$build/CMakeCache.txt" ] || "$here/scripts/setup.sh" "$build"
cmake --build "$build" --target dv-calc-screenshot -j"$(nproc)" >/dev/null
mkdir -p "$(dirname "$out")"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/calc/dv-calc-screenshot" "$out"
