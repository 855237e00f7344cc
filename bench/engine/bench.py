#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Speed and memory of dorvane against TetGen (tetgen -QfN) and qhull (qdelaunay Qt i).

  bench.py [--build BUILD_DIR] [--reps 15] [--sets uniform-35000,terrain-35000,uniform-10000]
           [--also NAME=PATH ...]

The sets (fixed seeds, made by samples/engine/make_points.py):
  uniform-35000  35000 points uniform in the unit cube, random order
  terrain-35000  35000 survey points at the false origin 512000 / 4123000, millimetres
  uniform-10000  10000 points uniform in the unit cube
Every program runs on the same points, whole process, one after the other in each round and
rounds repeated (`--reps`), so that the load of the machine falls on all of them alike. Printed
per set: the median wall time and the median CPU time (user + system) of each program, the ratios
of dorvane's medians to TetGen's and qhull's, and each program's peak resident memory. `--also`
adds other builds of dorvane (for instance the previous one) to the same rounds. Every dorvane
result is checked for an error line.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
MAKE_POINTS = os.path.join(ROOT, "samples", "engine", "make_points.py")

SETS = {
    "uniform-35000": ["cube", "35000", "2026"],
    "terrain-35000": ["terrain", "35000", "2026", "--origin", "512000,4123000"],
    "uniform-10000": ["cube", "10000", "2026"],
    # Also available: the bundled terrain size and a smaller terrain.
    "terrain-10000": ["terrain", "10000", "2026", "--origin", "512000,4123000"],
}

TARGET_TETGEN, TARGET_QHULL, TARGET_MB = 2.0, 0.8, 64


def timed(cmd, cwd, stdin=None):
    """Runs cmd; returns (wall s, CPU s, peak RSS in KB, exit status)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--reps", type=int, default=15)
    ap.add_argument("--sets", default="uniform-35000,terrain-35000,uniform-10000")
    ap.add_argument("--also", action="append", default=[], help="NAME=PATH of another dorvane build")
    a = ap.parse_args()
    dorvanes = {"dorvane": os.path.join(os.path.abspath(a.build), "engine", "dorvane")}
    for also in a.also:
        name, path = also.split("=", 1)
        dorvanes[name] = os.path.abspath(path)
    for tool in ("qdelaunay", "tetgen"):
        if not shutil.which(tool):
            sys.exit("missing %s (Debian packages qhull-bin, tetgen)" % tool)
    for path in dorvanes.values():
        if not os.path.exists(path):
            sys.exit("missing %s: build the project first" % path)
    programs = list(dorvanes) + ["tetgen", "qhull"]

    rows = []
    with tempfile.TemporaryDirectory(prefix="dorvane-bench-") as tmp:
        for name in a.sets.split(","):
            d = os.path.join(tmp, name)
            os.mkdir(d)
            subprocess.run([sys.executable, MAKE_POINTS] + SETS[name][:3] + [os.path.join(d, "datadvn")] +
                           SETS[name][3:] + ["--qhull", os.path.join(d, "points.q"),
                                             "--node", os.path.join(d, "points.node")], check=True)
            wall = {p: [] for p in programs}
            cpu = {p: [] for p in programs}
            rss = {p: 0 for p in programs}
            for _ in range(a.reps):
                for prog in programs:
                    if prog == "tetgen":
                        w, c, m, st = timed(["tetgen", "-QfN", "points.node"], d)
                    elif prog == "qhull":
                        with open(os.path.join(d, "points.q")) as q:
                            w, c, m, st = timed(["qdelaunay", "Qt", "i"], d, stdin=q)
                    else:
                        w, c, m, st = timed([dorvanes[prog]], d)
                        with open(os.path.join(d, "resdvn"), "rb") as f:
                            first = f.readline()
                        if b"error" in first or b"invalid" in first:
                            sys.exit("%s failed on %s: %r" % (prog, name, first))
                    if st != 0:
                        sys.exit("%s failed on %s" % (prog, name))
                    wall[prog].append(w)
                    cpu[prog].append(c)
                    rss[prog] = max(rss[prog], m)
            rows.append((name, {p: statistics.median(v) for p, v in wall.items()},
                         {p: statistics.median(v) for p, v in cpu.items()}, rss))

    print("medians of %d alternating whole-process runs; wall and CPU (user + system) seconds" % a.reps)
    for name, wall, cpu, rss in rows:
        print("\n%s" % name)
        print("  %-16s %9s %9s %9s %11s %11s %11s %11s" % ("program", "wall s", "CPU s", "peak MB",
                                                           "wall/tetgen", "wall/qhull", "CPU/tetgen", "CPU/qhull"))
        for p in programs:
            print("  %-16s %9.3f %9.3f %9.1f %11.2f %11.2f %11.2f %11.2f" % (
                p, wall[p], cpu[p], rss[p] / 1024.0, wall[p] / wall["tetgen"], wall[p] / wall["qhull"],
                cpu[p] / cpu["tetgen"], cpu[p] / cpu["qhull"]))
    print("\ntargets: dorvane/tetgen <= %.1f, dorvane/qhull <= %.1f, dorvane peak < %d MB" %
          (TARGET_TETGEN, TARGET_QHULL, TARGET_MB))


if __name__ == "__main__":
    main()
