#!/usr/bin/python3
"""Speed of dorvane against qhull (qdelaunay Qt i) and TetGen (tetgen -QfN) on fixed-seed sets.

  bench.py [--build BUILD_DIR] [--reps 5] [--sets cube-10000,cube-35000,terrain-10000,terrain-35000]

The three programs run on the same points in the same run, alternating, and the median
whole-process wall time of each is printed with the ratios dorvane/TetGen and dorvane/qhull and
dorvane's peak resident memory. Every dorvane result is checked for an error line.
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


def timed(cmd, cwd, stdin=None, stdout=subprocess.DEVNULL):
    """Runs cmd; returns (wall seconds, peak RSS in KB, exit status)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    return time.perf_counter() - start, usage.ru_maxrss, os.waitstatus_to_exitcode(status)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--reps", type=int, default=5)
    ap.add_argument("--sets", default="cube-10000,cube-35000,terrain-10000,terrain-35000")
    a = ap.parse_args()
    dorvane = os.path.join(os.path.abspath(a.build), "engine", "dorvane")
    for tool in ("qdelaunay", "tetgen"):
        if not shutil.which(tool):
            sys.exit("missing %s (Debian packages qhull-bin, tetgen)" % tool)
    if not os.path.exists(dorvane):
        sys.exit("missing %s: build the project first" % dorvane)

    rows = []
    with tempfile.TemporaryDirectory(prefix="dorvane-bench-") as tmp:
        for name in a.sets.split(","):
            kind, n = name.split("-")
            d = os.path.join(tmp, name)
            os.mkdir(d)
            subprocess.run([sys.executable, MAKE_POINTS, kind, n, "2026", os.path.join(d, "datadvn"),
                            "--qhull", os.path.join(d, "points.q"), "--node", os.path.join(d, "points.node")],
                           check=True)
            times = {"dorvane": [], "tetgen": [], "qhull": []}
            rss = []
            for _ in range(a.reps):
                t, m, st = timed([dorvane], d)
                with open(os.path.join(d, "resdvn"), "rb") as f:
                    first = f.readline()
                if st != 0 or b"error" in first or b"invalid" in first:
                    sys.exit("dorvane failed on %s: %r" % (name, first))
                times["dorvane"].append(t)
                rss.append(m)
                t, _, st = timed(["tetgen", "-QfN", "points.node"], d)
                if st != 0:
                    sys.exit("tetgen failed on %s" % name)
                times["tetgen"].append(t)
                with open(os.path.join(d, "points.q")) as q:
                    t, _, st = timed(["qdelaunay", "Qt", "i"], d, stdin=q)
                if st != 0:
                    sys.exit("qdelaunay failed on %s" % name)
                times["qhull"].append(t)
            med = {k: statistics.median(v) for k, v in times.items()}
            rows.append((name, med, max(rss)))

    print("%-14s %10s %10s %10s %14s %14s %12s" % ("set", "dorvane s", "tetgen s", "qhull s", "dorvane/tetgen",
                                                    "dorvane/qhull", "dorvane MB"))
    for name, med, peak in rows:
        print("%-14s %10.3f %10.3f %10.3f %14.2f %14.2f %12.1f" % (
            name, med["dorvane"], med["tetgen"], med["qhull"], med["dorvane"] / med["tetgen"],
            med["dorvane"] / med["qhull"], peak / 1024.0))
    print("targets: dorvane/tetgen <= 1.00, dorvane/qhull <= 0.50, dorvane peak < 100 MB; medians of %d runs"
          % a.reps)


if __name__ == "__main__":
    main()
