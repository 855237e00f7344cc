#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Pictures of the windows for the README and the user guide, made from the real windows on Qt's
# offscreen platform (no display needed): the spreadsheet window with a picked range and its About
# box, the main window with its face-mode menu, file dialog and colour dialog, the point style,
# point text and surface dialogs, the progress window (drawing points, and with Cancel while the
# triangulation runs) and a message box. scripts/drawing-screenshots.sh makes those of the drawing window.
# Usage: scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
out=${2:-"$here/docs/screenshots"}
[ -f "$build/CMakeCache.txt" ] || "$here/scripts/setup.sh" "$build"
cmake --build "$build" --target dv-screenshots -j"$(nproc)" >/dev/null
# The file dialog opens in a folder of point files, as a surveyor's job folder holds them.
points=$(mktemp -d "${TMPDIR:-/tmp}/survey-XXXXXX")
trap 'rm -rf "$points"' EXIT
mkdir "$points/archive"
printf 'P1 482158.354 5411329.852 209.29 kerb\n' > "$points/site-2024.txt"
cp "$points/site-2024.txt" "$points/control.prn"
cp "$points/site-2024.txt" "$points/stakeout.csv"
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/desktop/dv-screenshots" "$out" --points "$points"
