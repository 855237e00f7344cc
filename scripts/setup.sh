#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs (only those missing) and builds it.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shift || true

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev
  libzip-dev zlib1g-dev libpugixml-dev libexpat1-dev libxlsxwriter-dev
  libcgal-dev libgmp-dev libmpfr-dev
  qhull-bin tetgen
  python3 python3-ezdxf python3-openpyxl python3-pil python3-scipy python3-matplotlib
  clang libclang-rt-14-dev
  qt6-base-dev xvfb xauth fonts-dejavu-core openbox xdotool x11-utils
  libreoffice-dev libreoffice-dev-common python3-uno
  dpkg-dev file lintian man-db locales
)
# The office behind the UNO bridge and the Calc tests. A desktop's own Calc (libreoffice-calc on
# the graphical core) serves as well as the headless packages; the two conflict, so the headless
# ones are installed only where no graphical office is.
if installed libreoffice-core || installed libreoffice-calc; then
  packages+=(libreoffice-calc)
else
  packages+=(libreoffice-calc-nogui)
fi
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  # Never at the price of a package the machine has: an install that would remove one stops here.
  removed=$(apt-get -s install -y "${missing[@]}" 2>/dev/null | sed -n 's/^Remv \([^ ]*\).*/\1/p' | tr '\n' ' ')
  if [ -n "$removed" ]; then
    echo "setup.sh: installing ${missing[*]} would remove ${removed}; nothing was installed." >&2
    echo "Install the missing packages by hand in a way that keeps what you need." >&2
    exit 1
  fi
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
