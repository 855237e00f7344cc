#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Time and peak memory of `dorvane-rori export` with the terrain surface against the same export
without a surface, run side by side.

  bench_terrain_host.py [--build BUILD_DIR] [--points 30000] [--reps 7] [--interval 0.5]

The points: the bundled survey's terrain (samples/make_survey.py) at POINTS points, as a CSV
(ID,X,Y,Z,D). Two pairs of exports into new drawings, each pair run one after the other in every
round so that the load of the shared machine falls on both alike:
  - with ID, elevation and description labels (as bench_host.py exports): without a surface
    (--tin none) and with the terrain surface and contours every INTERVAL m (--tin terrain
    --contours INTERVAL);
  - points only (--labels none), the same two.
Printed per pair: the median wall time, CPU time (user + system) and peak resident memory of each
export and the ratios of the terrain export to the plain one, against the targets (at most 1.6
times the time and 2 times the peak memory).
"""
import argparse
import os
import random
import runpy
import shutil
import statistics
import subprocess
import sys
import tempfile

from bench_host import timed

TIME_TARGET, MEMORY_TARGET = 1.6, 2.0


def write_points(path, count, source):
    survey = runpy.run_path(os.path.join(source, "samples", "make_survey.py"))
    rng = random.Random(20240611)
    with open(path, "w") as f:
        f.write("ID,X,Y,Z,D\n")
        for n, (x, y, z) in enumerate(survey["site_points"](count, rng), start=1):
            f.write("P%05d,%.3f,%.3f,%.3f,\n" % (n, survey["ORIGIN_E"] + x, survey["ORIGIN_N"] + y, z))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(here, "..", "..", "build"))
    ap.add_argument("--points", type=int, default=30000)
    ap.add_argument("--reps", type=int, default=7)
    ap.add_argument("--interval", default="0.5")
    a = ap.parse_args()
    host = os.path.abspath(os.path.join(a.build, "host", "dorvane-rori"))
    work = tempfile.mkdtemp(prefix="dv-bench-terrain-")
    try:
        write_points(os.path.join(work, "pts.csv"), a.points, os.path.join(here, "..", ".."))
        env = dict(os.environ, DORVANE_HOME=os.path.join(work, "home"))
        subprocess.run([host, "install"], env=env, stdout=subprocess.DEVNULL, check=True)
        base = ["export", "pts.csv", "--range", "B:D", "--drawing", "out.dxf"]
        terrain = ["--tin", "terrain", "--contours", a.interval, "--max-edge", "none", "--breaklines", "none",
                   "--datum", "none", "--landxml", "none", "--faces", "polyface"]
        pairs = {"labels": ["--labels", "ids,z,desc"], "points only": ["--labels", "none"]}
        runs = {(p, k): [] for p in pairs for k in ("plain", "terrain")}
        sizes = {}
        for _ in range(a.reps):
            for pair, labels in pairs.items():
                for kind, extra in (("plain", ["--tin", "none"]), ("terrain", terrain)):
                    out = os.path.join(work, "out.dxf")
                    if os.path.exists(out):
                        os.remove(out)
                    r = timed([host] + base + labels + extra, work, env)
                    if r[3] != 0:
                        sys.exit("%s %s failed:\n%s" % (pair, kind, r[4].decode(errors="replace")))
                    runs[(pair, kind)].append(r)
                    sizes[(pair, kind)] = os.path.getsize(out) / 1e6
        print("dorvane-rori export of %d points (the bundled survey's terrain) into a new drawing, without a "
              "surface and with the terrain surface and contours every %s m;" % (a.points, a.interval))
        print("medians of %d alternating whole-process runs\n" % a.reps)
        for pair in pairs:
            print(pair)
            print("  %-8s %9s %9s %9s %9s" % ("export", "wall s", "CPU s", "peak MB", "DXF MB"))
            med = {}
            for kind in ("plain", "terrain"):
                rs = runs[(pair, kind)]
                med[kind] = [statistics.median(r[i] for r in rs) for i in range(3)]
                med[kind][2] /= 1024   # peak memory in MB
                print("  %-8s %9.3f %9.3f %9.1f %9.1f" % ((kind,) + tuple(med[kind]) + (sizes[(pair, kind)],)))
            t, c, m = (med["terrain"][i] / med["plain"][i] for i in range(3))
            print("  terrain / plain: wall %.2f, CPU %.2f, peak memory %.2f (targets: time %.1f, memory %.1f): %s\n"
                  % (t, c, m, TIME_TARGET, MEMORY_TARGET,
                     "met" if t <= TIME_TARGET and m <= MEMORY_TARGET else "NOT met"))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
