#!/usr/bin/env bash
# Installs the Debian packages the project needs (only those missing) and builds it.
# Usage: scripts/setup.sh [BUILD_DIR] [extra cmake args...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build"}
shift || true

packages=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev
  libzip-dev zlib1g-dev libpugixml-dev libexpat1-dev libxlsxwriter-dev
  qhull-bin tetgen
  python3 python3-ezdxf python3-openpyxl python3-pil python3-scipy
  clang libclang-rt-14-dev
  qt6-base-dev xvfb xauth fonts-dejavu-core
  libreoffice-calc-nogui libreoffice-dev libreoffice-dev-common python3-uno
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release "$@" > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j"$(nproc)"
