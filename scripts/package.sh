#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from the release build in build/ (set up and brought up to date as
# scripts/main.sh does; nothing is built twice) and prints its path as the last line:
#   build/dorvane-rori_VERSION_ARCH.deb
# Install it with: sudo apt-get install ./build/dorvane-rori_VERSION_ARCH.deb
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="$here/build"
"$here/scripts/setup.sh" "$build" >&2
cd "$build"
cpack -G DEB > "$build/package.log" 2>&1 || { cat "$build/package.log" >&2; exit 1; }
deb=$(sed -n 's/^CPack: - package: \(.*\.deb\) generated\.$/\1/p' "$build/package.log" | tail -1)
[ -f "$deb" ] || { cat "$build/package.log" >&2; echo "package.sh: no package was made" >&2; exit 1; }
echo "$deb"
