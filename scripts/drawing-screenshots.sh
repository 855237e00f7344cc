#!/usr/bin/env bash
# The README's pictures of the drawing window, taken from the real window: the bundled sample's
# export (made by scripts/main.sh when it is not there yet) zoomed to its extents, and a detail
# with the point figures and labels. Runs on the offscreen platform unless a display is set.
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
