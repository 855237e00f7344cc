#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: builds the project, installs the product into a fresh per-user folder and exports
# the bundled survey (3000 points) into a DXF drawing with points, labels, new layers and the
# triangulated surface, through the add-in's own windows; then says where the drawing is and what
# it holds, as read back by an independent reader (ezdxf).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"

job="$here/build/main-job"
rm -rf "$job"
mkdir -p "$job"
export DORVANE_HOME="$job/home"
host="$here/build/host/dorvane-rori"
drawing="$job/survey.dxf"

echo "== installing into $DORVANE_HOME"
"$host" install > "$job/install.log" 2>&1 || { cat "$job/install.log"; exit 1; }

echo "== exporting samples/survey.xlsx (IDs in A, X Y Z in B:D, descriptions in E)"
start=$(date +%s.%N)
if ! "$host" export "$here/samples/survey.xlsx" --drawing "$drawing" --range B:D --tin all \
      --labels ids,z,desc --decimals 2 --layers --color FFFF00 --style 2 --size 1.5 \
      --displacement 1 > "$job/export.log" 2>&1; then
  cat "$job/export.log"
  echo "main job: the export failed" >&2
  exit 1
fi
end=$(date +%s.%N)
grep -v 'ProgressBar1:' "$job/export.log"
printf "export took %s s (window steps and progress in %s)\n" "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')" "$job/export.log"

echo "== the drawing as ezdxf reads it"
/usr/bin/python3 "$here/tests/addin/e2e/test_export_check_drawing.py" "$drawing" --texts 3 | tee "$job/check.log"
grep -q '^audit 0 ' "$job/check.log" || { echo "main job: the drawing does not audit clean" >&2; exit 1; }
echo "Drawing: $drawing"
