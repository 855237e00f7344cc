#!/usr/bin/env bash
# Builds the project and runs the main job on the bundled sample.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh" "$here/build"
"$here/scripts/engine-demo.sh" "$here/build"
