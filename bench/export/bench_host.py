#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Time and peak memory of a whole `dorvane-rori export`, against other builds side by side.

  bench_host.py [--build BUILD_DIR] [--points 10000] [--reps 7] [--also NAME=PATH ...]

The export, as a user runs it: a CSV of POINTS survey points (ID,X,Y,Z,D; X and Y uniform in
0..1000, Z in 0..50; fixed seed) to a new drawing with ID, elevation and description labels and
all faces of the triangulation (`--range B:D --tin all --labels ids,z,desc`), whole process,
including the closing summary that reads the drawing back. A second case exports the same points
into the drawing the first one wrote (a 28 MB drawing for 10000 points), which the export reads
whole. Every program (this build's dorvane-rori, and each `--also NAME=PATH` of another build's
dorvane-rori, for instance the previous one) runs on the same files in every round, one after the
other, so that the load of the machine falls on all alike. Printed per case: the median wall
time, the median CPU time (user + system, the engine included) and the median peak resident
memory of each program, and the ratios of this build's medians to each other's.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TARGET_MB = 120


def timed(cmd, cwd, env):
    """Runs cmd; returns (wall s, CPU s, peak RSS in KB, exit status, output)."""
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss, os.waitstatus_to_exitcode(status), out


def write_points(path, count):
    rng = random.Random(2026)
    with open(path, "w") as f:
        f.write("ID,X,Y,Z,D\n")
        for i in range(count):
            f.write("P%d,%.3f,%.3f,%.3f,point %d\n" % (i + 1, rng.uniform(0, 1000), rng.uniform(0, 1000),
                                                      rng.uniform(0, 50), i + 1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build"))
    ap.add_argument("--points", type=int, default=10000)
    ap.add_argument("--reps", type=int, default=7)
    ap.add_argument("--also", action="append", default=[], help="NAME=PATH of another build's dorvane-rori")
    a = ap.parse_args()
    programs = [("this build", os.path.abspath(os.path.join(a.build, "host", "dorvane-rori")))]
    for also in a.also:
        name, path = also.split("=", 1)
        programs.append((name, os.path.abspath(path)))
    work = tempfile.mkdtemp(prefix="dv-bench-host-")
    try:
        write_points(os.path.join(work, "pts.csv"), a.points)
        args = ["export", "pts.csv", "--range", "B:D", "--tin", "all", "--labels", "ids,z,desc"]
        homes = {}
        for name, path in programs:
            home = os.path.join(work, "home-%d" % len(homes))
            env = dict(os.environ, DORVANE_HOME=home)
            subprocess.run([path, "install"], env=env, stdout=subprocess.DEVNULL, check=True)
            homes[name] = env
        cases = {"new drawing": {}, "into that drawing": {}}
        for case in cases:
            for name, _ in programs:
                cases[case][name] = []
        for _ in range(a.reps):
            for name, path in programs:
                env = homes[name]
                new = os.path.join(work, "new.dxf")
                if os.path.exists(new):
                    os.remove(new)
                r = timed([path] + args + ["--drawing", new], work, env)
                if r[3] != 0:
                    sys.exit("%s failed:\n%s" % (name, r[4].decode(errors="replace")))
                cases["new drawing"][name].append(r)
                again = os.path.join(work, "again.dxf")
                shutil.copyfile(new, again)
                r = timed([path] + args + ["--drawing", again], work, env)
                if r[3] != 0:
                    sys.exit("%s failed:\n%s" % (name, r[4].decode(errors="replace")))
                cases["into that drawing"][name].append(r)
        size = os.path.getsize(os.path.join(work, "new.dxf")) / 1e6
        print("dorvane-rori export of %d points, ID, elevation and description labels, all faces (%.1f MB of DXF);"
              % (a.points, size))
        print("medians of %d alternating whole-process runs" % a.reps)
        for case, results in cases.items():
            print("\n%s" % case)
            print("  %-16s %9s %9s %9s" % ("program", "wall s", "CPU s", "peak MB"))
            med = {}
            for name, _ in programs:
                runs = results[name]
                med[name] = (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs),
                             statistics.median(r[2] for r in runs) / 1024)
                print("  %-16s %9.3f %9.3f %9.1f" % ((name,) + med[name]))
            mine = med["this build"]
            for name, _ in programs[1:]:
                other = med[name]
                print("  this build / %-10s wall %.2f, CPU %.2f, peak memory %.2f" %
                      (name, mine[0] / other[0], mine[1] / other[1], mine[2] / other[2]))
        print("\ntarget: peak below %d MB for the new drawing" % TARGET_MB)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
