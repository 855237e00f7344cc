#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer harnesses with clang (ASan + UBSan, in build-fuzz/) and runs each for a
# bounded time. Hangs (an input that runs longer than the time-out), memory blow-ups (past the
# RSS / single-allocation limit), leaks and crashes are findings: the harness stops, its input is
# kept in build-fuzz/findings/HARNESS/, and the script exits with 1 after the other harnesses ran.
# Usage: scripts/fuzz.sh [SECONDS] [HARNESS...]   (default 30 seconds each, every harness)
# Environment: FUZZ_TIMEOUT (seconds per input, default 10), FUZZ_RSS_MB (default 1024),
#              FUZZ_SEED (libFuzzer's random seed; default: a new one each run), FUZZ_RUNS
#              (stop each harness after this many inputs, before SECONDS if it is fast enough:
#              with FUZZ_SEED and a fresh corpus a run then repeats on any machine, however
#              busy), FUZZ_BUILD (build folder, default build-fuzz).
# New inputs that reach new code are kept in build-fuzz/corpus/HARNESS/ for the next run; the
# seeds are tests/fuzz/corpus/HARNESS and tests/fuzz/regressions/HARNESS, less the inputs named in
# tests/fuzz/known-open.txt (known findings still being mended).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
fuzz="$here/tests/fuzz"
build="${FUZZ_BUILD:-$here/build-fuzz}"
seconds=30
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi
all=(engine_datadvn text_import csv_reader xlsx_reader dxf_drawing drawing_scene registry_file script_language export_options)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")
for h in "${harnesses[@]}"; do
  [[ " ${all[*]} " == *" $h "* ]] || { echo "fuzz.sh: no harness '$h' (harnesses: ${all[*]})" >&2; exit 2; }
done
command -v clang++ > /dev/null || { echo "fuzz.sh: clang++ is needed (Debian clang and libclang-rt-14-dev; scripts/setup.sh installs them)" >&2; exit 2; }

if [ ! -f "$build/CMakeCache.txt" ]; then
  mkdir -p "$build"
  CC=clang CXX=clang++ cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDV_FUZZ=ON \
    > "$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
fi
cmake --build "$build" -j"$(nproc)" --target "${harnesses[@]/#/fuzz_}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
known=$(sed -e 's/#.*//' -e 's/[[:space:]]*$//' "$fuzz/known-open.txt" | grep -v '^$' || true)
failed=()
for h in "${harnesses[@]}"; do
  seeds="$build/seeds/$h"
  rm -rf "$seeds"
  mkdir -p "$seeds" "$build/corpus/$h" "$build/findings/$h"
  for folder in "$fuzz/corpus/$h" "$fuzz/regressions/$h"; do
    [ -d "$folder" ] || continue
    for f in "$folder"/*; do
      [ -f "$f" ] || continue
      grep -qxF "$h/$(basename "$f")" <<< "$known" || cp "$f" "$seeds/"
    done
  done
  extra=()
  [ -f "$fuzz/dict/$h.dict" ] && extra+=(-dict="$fuzz/dict/$h.dict")
  [ -n "${FUZZ_SEED:-}" ] && extra+=(-seed="$FUZZ_SEED")
  [ -n "${FUZZ_RUNS:-}" ] && extra+=(-runs="$FUZZ_RUNS")
  log="$build/findings/$h.log"
  echo "== $h: ${seconds}s"
  status=0
  "$build/tests/fuzz/fuzz_$h" "$build/corpus/$h" "$seeds" "${extra[@]}" \
    -max_total_time="$seconds" -timeout="${FUZZ_TIMEOUT:-10}" -rss_limit_mb="${FUZZ_RSS_MB:-1024}" \
    -artifact_prefix="$build/findings/$h/" -print_final_stats=1 > "$log" 2>&1 || status=$?
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^#[0-9]+.*DONE' "$log" | tr '\n' ' ' || true
  echo
  if [ $status -ne 0 ]; then
    failed+=("$h")
    echo "!! $h failed (exit $status); log: $log"
    grep -E 'ERROR|SUMMARY|fuzz harness:|Test unit written|Slowest unit|Timeout|out-of-memory' "$log" | head -20 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]}"
  exit 1
fi
echo "fuzz.sh: ${#harnesses[@]} harness(es), ${seconds}s each, no findings"
