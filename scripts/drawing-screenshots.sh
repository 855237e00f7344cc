#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The pictures of the drawing window, taken from the real window: the bundled sample's export
# (made by scripts/main.sh when it is not there yet) zoomed to its extents, a detail with the point
# figures and labels, the survey as a terrain surface with contours, and the window keeping a copy
# of that drawing with unsaved changes (the unsaved bar, the File menu, the question before it
# closes). Runs on the offscreen platform unless a display is set.
# Usage: scripts/drawing-screenshots.sh [OUT_DIR=docs/screenshots]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-"$here/docs/screenshots"}
drawing="$here/build/main-job/survey.dxf"
[ -f "$drawing" ] || bash "$here/scripts/main.sh" > /dev/null
mkdir -p "$out"
host="$here/build/host/dorvane-rori"
"$host" view "$drawing" --screenshot "$out/drawing-window.png" --size 1200x800
"$host" view "$drawing" --screenshot "$out/drawing-window-detail.png" --size 1200x800 --zoom 12

# The bundled survey as a terrain surface: the TIN shaded by elevation with hill shading, contours
# every metre with labelled majors every 5 m, triangles longer than 40 m left out at the site's edge.
terrain="$here/build/main-job/terrain.dxf"
rm -f "$terrain"
DORVANE_HOME="$here/build/main-job/home" "$host" export "$here/samples/survey.xlsx" --drawing "$terrain" \
  --range B:D --labels none --style 0 --size 9 --tin terrain --max-edge 40 --contours 1:5 --datum 230 \
  --landxml none --faces polyface > "$here/build/main-job/terrain.log"
grep -E '^(surface|volume)' "$here/build/main-job/terrain.log"
"$host" view "$terrain" --screenshot "$out/drawing-window-terrain.png" --size 1200x800

cmake --build "$here/build" --target dv-screenshots -j"$(nproc)" >/dev/null
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$here/build/desktop/dv-screenshots" "$out" --drawing "$drawing"
