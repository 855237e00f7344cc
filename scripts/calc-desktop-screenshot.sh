#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's picture of the add-in over a visible LibreOffice Calc: docs/screenshots/calc-desktop.png.
#
# A build machine has the office's headless packages, which the ordinary Calc packages would
# replace (the two sets conflict). So the picture is made in a throw-away Debian 12 root under
# build/calc-desktop/root (debootstrap, minbase), where apt installs a visible Calc (libreoffice-calc
# with the GTK 3 plug-in), an X server without a screen (Xvfb), a window manager (openbox), xdotool,
# ImageMagick and our Debian package (scripts/package.sh). The machine's own packages stay as they are.
#
# In the root, as an ordinary user with a fresh home: `dorvane-rori install --calc`, the bundled
# survey opened in Calc listening on the add-in's pipe, the add-in started from Calc's
# "Dorvane Rori" menu, its data-area button clicked and columns B:D selected in Calc while the range
# prompt is up; then the whole screen is saved. Every process started is stopped by its id and the
# mounts are undone, whatever happens; the root is kept for the next run.
#
# Needs root (debootstrap, chroot, mounts) and the network (Debian's mirror); takes minutes the
# first time. Not part of the tests.
# Usage: scripts/calc-desktop-screenshot.sh [--remove-root] [OUT_FILE]
#   --remove-root  removes the Debian root at the end instead of keeping it
#   DEBIAN_MIRROR  the mirror to use (default http://deb.debian.org/debian)
set -euo pipefail

# --- Inside the root, as the ordinary user: the desktop, Calc, the add-in and the picture. ---
# shellcheck disable=SC2317 # stop (and tree) run from the trap
session() {
  local out=$1 n
  started=()  # what stop ends, also when the shell exits after this function
  log() { echo "[session] $*" >&2; }
  fail() {
    echo "[session] $*" >&2
    [ -z "${DISPLAY:-}" ] || import -window root "$HOME/failed.png" 2> /dev/null || true
    exit 1
  }
  # The ids of a process and of all its descendants (soffice runs soffice.bin, which runs the add-in).
  tree() {
    local p c
    for p in "$@"; do
      [ -d "/proc/$p" ] || continue
      echo "$p"
      for c in /proc/[0-9]*/stat; do
        [ "$(sed 's/^.*) //' "$c" 2>/dev/null | cut -d' ' -f2)" = "$p" ] && tree "$(basename "$(dirname "$c")")"
      done
    done
  }
  stop() {
    set +e
    local pids=() i
    for ((i = ${#started[@]} - 1; i >= 0; i--)); do mapfile -t -O "${#pids[@]}" pids < <(tree "${started[i]}"); done
    [ ${#pids[@]} -gt 0 ] || return 0
    kill -TERM "${pids[@]}" 2>/dev/null
    local p alive
    for i in 1 2 3 4 5 6 7 8 9 10; do
      alive=()
      for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null && alive+=("$p"); done
      [ ${#alive[@]} -gt 0 ] || return 0
      sleep 0.5
    done
    kill -KILL "${alive[@]}" 2>/dev/null
  }
  trap stop EXIT
  # A window by its name (a regular expression), waiting up to SECONDS for it to show.
  # (xdotool's own --sync gives up when a window goes away while it looks, as the splash screen does.)
  window() {
    local end=$((SECONDS + $2)) w
    while :; do
      w=$(xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1) || true
      if [ -n "$w" ] || [ "$SECONDS" -ge "$end" ]; then
        echo "$w"
        return 0
      fi
      sleep 0.2
    done
  }
  shot() { import -window root "$1"; }
  # Where the header of a column lit up between two pictures: its centre "X Y" (the header's
  # highlight has the desktop theme's selection colour; the cell cursor below it may be lit too).
  lit_header() {
    local box w h x y
    box=$(convert "$2" \( "$1" "$2" -compose difference -composite -colorspace gray -threshold 0 \) \
      -compose multiply -composite -fuzz 8% -fill black +opaque "#3584E4" -format "%@" info:)
    [[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    w=${BASH_REMATCH[1]} h=${BASH_REMATCH[2]} x=${BASH_REMATCH[3]} y=${BASH_REMATCH[4]}
    [ "$w" -ge 20 ] && [ "$h" -ge 10 ] || return 1
    echo "$((x + w / 2)) $((y + 8))"
  }

  # A display number nobody uses: X's abstract sockets are shared with the machine outside the root.
  for ((n = 7; n < 100; n++)); do
    grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix || [ -e "/tmp/.X11-unix/X$n" ] || break
  done
  export DISPLAY=:$n
  # -noreset: the server would start over when its last client leaves (as the wait below does),
  # refusing whoever connects meanwhile.
  Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp -noreset > "$HOME/xvfb.log" 2>&1 &
  started+=($!)
  for n in $(seq 100); do xdotool getdisplaygeometry > /dev/null 2>&1 && break; sleep 0.2; done
  xdotool getdisplaygeometry > /dev/null 2>&1 || fail "Xvfb did not start on $DISPLAY"
  openbox --sm-disable > "$HOME/openbox.log" 2>&1 &
  started+=($!)
  for n in $(seq 100); do wmctrl -m > /dev/null 2>&1 && break; sleep 0.2; done
  wmctrl -m > /dev/null 2>&1 || fail "openbox did not start"

  log "dorvane-rori install --calc"
  dorvane-rori install --calc || fail "install --calc failed"

  log "opening the survey in Calc"
  cd "$HOME"
  soffice --calc --accept="pipe,name=dorvane-rori;urp;" survey.xlsx > "$HOME/soffice.log" 2>&1 &
  started+=($!)
  local calc
  calc=$(window '^survey\.xlsx - LibreOffice Calc$' 180)
  [ -n "$calc" ] || fail "Calc's window did not show"
  # The tip of the day is switched off in the profile; should it show all the same, it is closed.
  sleep 3
  local tip
  tip=$(window '^Tip of the Day' 1)
  [ -z "$tip" ] || { xdotool windowactivate --sync "$tip" key Escape; sleep 1; }
  wmctrl -i -r "$calc" -b add,maximized_vert,maximized_horz
  xdotool windowactivate --sync "$calc"
  sleep 2

  # Where the headers of columns B and D are: the cell cursor is moved there and back.
  local b d
  xdotool key ctrl+Home; sleep 0.7; shot /tmp/at-a.png
  xdotool key Right; sleep 0.7; shot /tmp/at-b.png
  xdotool key Right Right; sleep 0.7; shot /tmp/at-d.png
  xdotool key ctrl+Home; sleep 0.5
  b=$(lit_header /tmp/at-a.png /tmp/at-b.png) || fail "the header of column B was not found"
  d=$(lit_header /tmp/at-b.png /tmp/at-d.png) || fail "the header of column D was not found"

  # The menu "Dorvane Rori": found from the keyboard (it stands before Window and Help), then
  # opened and its entry picked with the mouse, as a user does.
  local popup geometry px py
  xdotool key F10; sleep 0.7
  xdotool key Left Left Left; sleep 0.7
  popup=$(window '^LibreOffice [0-9.]+$' 10)
  [ -n "$popup" ] || fail "the Dorvane Rori menu did not open"
  geometry=$(xdotool getwindowgeometry --shell "$popup")
  px=$(sed -n 's/^X=//p' <<< "$geometry"); py=$(sed -n 's/^Y=//p' <<< "$geometry")
  [ "$(sed -n 's/^HEIGHT=//p' <<< "$geometry")" -lt 40 ] || fail "the menu opened is not Dorvane Rori's (one entry)"
  xdotool key Escape Escape; sleep 0.7
  log "picking Dorvane Rori in Calc's menu bar"
  xdotool mousemove "$((px + 20))" "$((py - 12))" click 1; sleep 0.7
  popup=$(window '^LibreOffice [0-9.]+$' 10)
  [ -n "$popup" ] || fail "the Dorvane Rori menu did not open on a click"
  xdotool mousemove --window "$popup" 40 12 click 1
  local main prompt
  main=$(window '^Dorvane Rori [0-9.]+$' 60)
  [ -n "$main" ] || fail "the add-in's main window did not show"
  sleep 1

  log "the data area: the range prompt, and columns B:D dragged over in Calc"
  # The data-area button: 16 pixels from the window's top left corner, 24 square.
  xdotool mousemove --window "$main" 28 28 click 1
  prompt=$(window '^Data area$' 20)
  [ -n "$prompt" ] || fail "the range prompt did not show"
  sleep 1
  # shellcheck disable=SC2086 # "X Y"
  xdotool mousemove ${b} sleep 0.2 mousedown 1 sleep 0.3 \
    mousemove "$(( (${b% *} + ${d% *}) / 2 ))" "${b#* }" sleep 0.3 mousemove ${d} sleep 0.3 mouseup 1
  # The prompt asks Calc for the selection a few times a second.
  sleep 2
  shot "$out"
  log "saved $out"
}
if [ "${1:-}" = --session ]; then
  session "$2"
  exit 0
fi

# --- Outside: the package, the root, the mounts. ---
here=$(cd "$(dirname "$0")/.." && pwd)
remove_root=0
out="$here/docs/screenshots/calc-desktop.png"
for arg in "$@"; do
  case "$arg" in
    --remove-root) remove_root=1 ;;
    -h|--help) sed -n '3,21p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "calc-desktop-screenshot.sh: unknown option $arg" >&2; exit 2 ;;
    *) out=$arg ;;
  esac
done
[ "$(id -u)" -eq 0 ] || { echo "calc-desktop-screenshot.sh: run as root (debootstrap, chroot and mounts need it)" >&2; exit 1; }
debootstrap=$(command -v debootstrap || echo /usr/sbin/debootstrap)
[ -x "$debootstrap" ] || { echo "calc-desktop-screenshot.sh: debootstrap is not installed (apt-get install debootstrap)" >&2; exit 1; }
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
work="$here/build/calc-desktop"
root="$work/root"
user=surveyor
log() { echo "[calc-desktop] $*" >&2; }

# The product's package, from the release build in build/.
log "building the package"
mkdir -p "$work"
deb=$(nice bash "$here/scripts/package.sh" 2> "$work/package.log" | tail -n 1) || { tail -n 30 "$work/package.log" >&2; exit 1; }
[ -f "$deb" ] || { echo "calc-desktop-screenshot.sh: scripts/package.sh made no package" >&2; exit 1; }

# The Debian root, made once: a half-made one (an interrupted debootstrap) is made again.
if [ ! -f "$root/.dorvane-picture-root" ]; then
  log "making a Debian 12 root in $root (minutes)"
  rm -rf "$work/root.tmp"
  nice "$debootstrap" --variant=minbase bookworm "$work/root.tmp" "$mirror" > "$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; exit 1; }
  touch "$work/root.tmp/.dorvane-picture-root"
  rm -rf "$root"
  mv "$work/root.tmp" "$root"
fi
root=$(cd "$root" && pwd -P)

mounts=()
cleanup() {
  local status=$?
  set +e
  # Whatever still runs inside the root was started by this script: stopped by its id.
  local pids=() p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && pids+=("${p#/proc/}")
  done
  if [ ${#pids[@]} -gt 0 ]; then
    kill -TERM "${pids[@]}" 2>/dev/null
    sleep 2
    kill -KILL "${pids[@]}" 2>/dev/null
  fi
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}"
  done
  if [ "$remove_root" = 1 ]; then
    # Only once nothing is mounted in it any more.
    if grep -q " $root/" /proc/mounts; then
      log "not removing $root: something is still mounted in it"
    else
      rm -rf "$root"
    fi
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
bind() {  # bind SOURCE TARGET_IN_ROOT
  mkdir -p "$root$2"
  mount --bind "$1" "$root$2"
  mounts+=("$root$2")
}
mount -t proc proc "$root/proc"; mounts+=("$root/proc")
mount -t sysfs sysfs "$root/sys"; mounts+=("$root/sys")
bind /dev /dev
bind /dev/pts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"; mounts+=("$root/dev/shm")
mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"; mounts+=("$root/tmp")
mkdir -m 1777 "$root/tmp/.X11-unix"

# What the picture needs, from Debian's mirror; services are not started in the root.
cp /etc/resolv.conf "$root/etc/resolv.conf"
cat > "$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb ${DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security} bookworm-security main
EOF
printf '#!/bin/sh\nexit 101\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/tmp/"
log "installing Calc, Xvfb, openbox, xdotool, ImageMagick and $(basename "$deb") in the root"
in_root() { nice chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8 "$@"; }
{
  in_root dpkg --configure -a  # an install interrupted last time
  in_root apt-get update -qq
  in_root apt-get install -y -qq --no-install-recommends \
    libreoffice-calc libreoffice-gtk3 librsvg2-common fonts-dejavu-core xvfb xauth openbox xdotool wmctrl \
    imagemagick
  # The package as just built, also when its version is the one installed before.
  in_root apt-get install -y -qq --no-install-recommends --reinstall "/tmp/$(basename "$deb")"
} > "$work/apt.log" 2>&1 || { tail -n 30 "$work/apt.log" >&2; exit 1; }

# An ordinary user with a fresh home: a fresh per-user folder and Calc profile every run.
in_root id -u "$user" > /dev/null 2>&1 || in_root useradd --create-home --shell /bin/bash "$user"
rm -rf "${root:?}/home/$user"
mkdir -p "$root/home/$user/.config/libreoffice/4/user"
# A first start of Calc without the tip of the day and the "what's new" bar.
cat > "$root/home/$user/.config/libreoffice/4/user/registrymodifications.xcu" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="ShowTipOfTheDay" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>7.4</value></prop></item>
</oor:items>
EOF
cp "$here/samples/survey.xlsx" "$root/home/$user/survey.xlsx"
cp "$here/scripts/calc-desktop-screenshot.sh" "$root/home/$user/calc-desktop-screenshot.sh"
in_root chown -R "$user:$user" "/home/$user"

log "taking the picture"
# In the background, so that an interruption is handled at once (the trap stops it all).
chroot "$root" runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="/home/$user" USER="$user" \
  LANG=C.UTF-8 bash "/home/$user/calc-desktop-screenshot.sh" --session "/home/$user/calc-desktop.png" \
  > "$work/session.log" 2>&1 &
if ! wait $!; then
  tail -n 30 "$work/session.log" >&2
  [ ! -f "$root/home/$user/failed.png" ] || log "the screen when it failed: $root/home/$user/failed.png"
  exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$root/home/$user/calc-desktop.png" "$out"
log "saved $out"
