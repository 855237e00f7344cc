#!/usr/bin/env bash
# Pictures of the windows for the README, made from the real windows on Qt's offscreen platform
# (no display needed): the spreadsheet window with a picked range, the main window, the point
# style, point text and surface dialogs, the progress window and a message box.
# Usage: scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=${2:-"$here/docs/screenshots"}
[ -f "$build/CMakeCache.txt" ] || "$here/scripts/setup.sh" "$build"
cmake --build "$build" --target dv-screenshots -j"$(nproc)" >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/desktop/dv-screenshots" "$out"
