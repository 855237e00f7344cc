#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How fast dorvane-rori answers --version and --help, beside peers run in the same rounds.

The program answers these from its own texts, without starting its windows, the office bridge or
the add-in: what is left is starting a process and loading its libraries. Peers: /bin/true (a
process start and nothing else) and cmake --version (a C++ program of similar size). Rounds
alternate the programs so a busy machine slows them alike; medians and ratios are printed.

    bench_startup.py [--build BUILD] [--rounds N] [--program PATH]...
"""
import argparse
import glob
import os
import statistics
import subprocess
import sys
import tempfile
import time


def time_once(argv):
    start = time.perf_counter()
    subprocess.run(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    return (time.perf_counter() - start) * 1000.0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(os.path.dirname(__file__), "..", "..", "build"))
    parser.add_argument("--rounds", type=int, default=200)
    parser.add_argument("--program", action="append", default=[], help="another dorvane-rori to time")
    args = parser.parse_args()

    programs = [("build", os.path.join(args.build, "host", "dorvane-rori"))]
    scratch = tempfile.TemporaryDirectory()
    debs = sorted(glob.glob(os.path.join(args.build, "dorvane-rori_*.deb")))
    if debs:
        subprocess.run(["dpkg-deb", "-x", debs[-1], scratch.name], check=True)
        programs.append(("package", os.path.join(scratch.name, "usr", "bin", "dorvane-rori")))
    programs += [("program %d" % i, p) for i, p in enumerate(args.program, 1)]

    cases = []
    for name, path in programs:
        if not os.access(path, os.X_OK):
            sys.exit("bench_startup: no program at %s" % path)
        cases += [("%s --version" % name, [path, "--version"]), ("%s --help" % name, [path, "--help"]),
                  ("%s export --help" % name, [path, "export", "--help"])]
    cases += [("peer /bin/true", ["/bin/true"]), ("peer cmake --version", ["cmake", "--version"])]

    times = {label: [] for label, _ in cases}
    for argv in (c[1] for c in cases):   # warm the page cache
        time_once(argv)
    for _ in range(args.rounds):
        for label, argv in cases:
            times[label].append(time_once(argv))

    floor = statistics.median(times["peer /bin/true"])
    print("%-32s %10s %10s %12s" % ("", "median ms", "p90 ms", "x /bin/true"))
    for label, _ in cases:
        t = sorted(times[label])
        med = statistics.median(t)
        print("%-32s %10.1f %10.1f %12.1f" % (label, med, t[int(len(t) * 0.9)], med / floor))
    print("target: the installed program answers --version in under 50 ms")


if __name__ == "__main__":
    main()
