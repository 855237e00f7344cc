#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs dorvane on the bundled terrain sample in a scratch folder and prints a short summary.
# Usage: scripts/engine-demo.sh [BUILD_DIR] [DATADVN]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
sample=${2:-"$here/samples/terrain.datadvn"}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cp "$sample" "$scratch/datadvn"
start=$(date +%s.%N)
(cd "$scratch" && "$build/engine/dorvane")
end=$(date +%s.%N)

[ -f "$scratch/finished" ] || { echo "dorvane did not write the marker file"; exit 1; }
points=$(head -n 1 "$scratch/datadvn" | tr -d '\r' | cut -d, -f1)
if grep -q "error=\|invalid data" "$scratch/resdvn"; then
  echo "dorvane on $(basename "$sample") ($points points): $(tr -d '\r' < "$scratch/resdvn")"
  exit 1
fi
faces=$(wc -l < "$scratch/resdvn")
# Hull faces: run once more asking for boundary faces only. Tetrahedra: every tetrahedron has four
# faces and every interior face is shared by two, so 4T = 2F - H.
sed '1s/,[^,]*$/,0\r/' "$scratch/datadvn" > "$scratch/datadvn.hull" && mv "$scratch/datadvn.hull" "$scratch/datadvn"
(cd "$scratch" && "$build/engine/dorvane")
hull=$(wc -l < "$scratch/resdvn")
printf 'sample      %s\n' "$(basename "$sample")"
printf 'points      %s\n' "$points"
printf 'tetrahedra  %s\n' $(( (2 * faces - hull) / 4 ))
printf 'faces       %s\n' "$faces"
printf 'hull faces  %s\n' "$hull"
awk -v s="$start" -v e="$end" 'BEGIN { printf "time        %.3f s\n", e - s }'
