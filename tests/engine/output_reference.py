#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The bytes dorvane writes on a fixed collection of point sets, kept as a table of hashes.

  output_reference.py check DORVANE [--table FILE]   compare DORVANE's output with the table
  output_reference.py write DORVANE [--table FILE]   re-derive the table from DORVANE's output
  output_reference.py make NAME DIR                  write the "datadvn" of one set into DIR
  output_reference.py list                           the names of the sets

Every set is made here from a fixed seed; for each one the table holds the SHA-256 of "resdvn"
and of "finished", the size of "resdvn" and what it says (a face count or the error line).
Any change of the engine that is meant to keep its output must leave every row as it is.
"""
import argparse
import hashlib
import math
import os
import random
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "samples", "engine"))
import make_points  # noqa: E402

TABLE = os.path.join(HERE, "output_reference.tsv")


def g17(v):
    return "%.17g" % v


def uniform(n, seed, side=1.0, origin=0.0):
    rng = random.Random(seed)
    return [(g17(origin + side * rng.random()), g17(origin + side * rng.random()), g17(side * rng.random()))
            for _ in range(n)]


def grid(nx, ny, nz, shuffle_seed=None, step=1, origin=(0, 0, 0)):
    pts = [("%d" % (origin[0] + step * x), "%d" % (origin[1] + step * y), "%d" % (origin[2] + step * z))
           for z in range(nz) for y in range(ny) for x in range(nx)]
    if shuffle_seed is not None:
        random.Random(shuffle_seed).shuffle(pts)
    return pts


def integer_sphere(r2, seed):
    """Every integer point on the sphere x^2 + y^2 + z^2 = r2: exactly cospherical."""
    r = int(math.isqrt(r2))
    pts = [("%d" % x, "%d" % y, "%d" % z) for x in range(-r, r + 1) for y in range(-r, r + 1)
           for z in range(-r, r + 1) if x * x + y * y + z * z == r2]
    random.Random(seed).shuffle(pts)
    return pts


def unit_sphere(n, seed):
    rng = random.Random(seed)
    pts = []
    for _ in range(n):
        z = rng.uniform(-1, 1)
        t = rng.uniform(0, 2 * math.pi)
        s = math.sqrt(1 - z * z)
        pts.append((g17(s * math.cos(t)), g17(s * math.sin(t)), g17(z)))
    return pts


def plane(n, seed, z="5", off=None):
    """n points on the plane Z = z; with `off` = (position, z) one point is lifted off it."""
    rng = random.Random(seed)
    pts = [(g17(rng.uniform(0, 100)), g17(rng.uniform(0, 100)), z) for _ in range(n)]
    if off:
        pts[off[0]] = (pts[off[0]][0], pts[off[0]][1], off[1])
    return pts


def two_planes(n, seed):
    rng = random.Random(seed)
    return [(g17(rng.random()), g17(rng.random()), "%d" % (k % 2)) for k in range(n)]


def cube_surface(k):
    """The points of a k x k x k grid that lie on the surface of the cube."""
    return [p for p in grid(k, k, k) if any(int(c) in (0, k - 1) for c in p)]


def skew_lines(n):
    """n points on each of two skew lines, alternating: the tetrahedralisation has about n^2 cells."""
    pts = []
    for k in range(n):
        pts.append(("%d" % (2 * k), "0", "0"))
        pts.append(("%d" % n, "%d" % (2 * k - n), "%d" % (4 * n)))
    return pts


def with_duplicate(pts, src, dst):
    pts = list(pts)
    pts.insert(dst, pts[src])
    return pts


def sample(name):
    with open(os.path.join(ROOT, "samples", name), newline="") as f:
        return f.read()


def datadvn(pts, faceopt=1):
    return "%d,%d\r\n" % (len(pts), faceopt) + "".join("%s,%s,%s\r\n" % tuple(p) for p in pts)


def terrain(n, seed, origin=None):
    return make_points.terrain(n, random.Random(seed), origin)


def lattice(n, seed):
    return make_points.lattice(n, random.Random(seed))


# name -> function returning the text of "datadvn". The three benchmark sets come first.
SETS = {
    "bench-uniform-35000": lambda: datadvn(make_points.cube(35000, random.Random(2026))),
    "bench-terrain-35000": lambda: datadvn(terrain(35000, 2026, (512000.0, 4123000.0))),
    "bench-uniform-10000": lambda: datadvn(make_points.cube(10000, random.Random(2026))),
    "sample-terrain-3000": lambda: sample("terrain.datadvn"),
    "sample-terrain-3000-hull": lambda: sample("terrain.datadvn").replace("3000,1", "3000,0", 1),
    "uniform-5": lambda: datadvn(uniform(5, 1)),
    "uniform-6": lambda: datadvn(uniform(6, 2)),
    "uniform-12": lambda: datadvn(uniform(12, 3)),
    "uniform-50": lambda: datadvn(uniform(50, 4)),
    "uniform-200": lambda: datadvn(uniform(200, 5)),
    "uniform-1000": lambda: datadvn(uniform(1000, 6)),
    "uniform-5000": lambda: datadvn(uniform(5000, 7)),
    "uniform-20000": lambda: datadvn(uniform(20000, 8)),
    "uniform-35000-hull": lambda: datadvn(uniform(35000, 9), 0),
    "uniform-3000-projected": lambda: datadvn(uniform(3000, 10, 2000.0, 500000.0)),
    "uniform-2000-millimetres": lambda: datadvn(uniform(2000, 11, 0.001)),
    "terrain-10000": lambda: datadvn(terrain(10000, 3)),
    "terrain-20000-hull": lambda: datadvn(terrain(20000, 4), 0),
    "grid-6x6x6": lambda: datadvn(grid(6, 6, 6)),
    "grid-10x10x4": lambda: datadvn(grid(10, 10, 4)),
    "grid-10x10x4-hull": lambda: datadvn(grid(10, 10, 4), 0),
    "grid-6x6x6-shuffled": lambda: datadvn(grid(6, 6, 6, 1)),
    "grid-8x8x8-shuffled": lambda: datadvn(grid(8, 8, 8, 2)),
    "grid-20x20x3-survey-shuffled": lambda: datadvn(grid(20, 20, 3, 3, 10, (512000, 4123000, 100))),
    "cospherical-integer-r2-101": lambda: datadvn(integer_sphere(101, 4)),
    "cospherical-unit-sphere-300": lambda: datadvn(unit_sphere(300, 5)),
    "coplanar-100": lambda: datadvn(plane(100, 6)),
    "coplanar-200-one-off": lambda: datadvn(plane(200, 7, off=(150, "6"))),
    "two-planes-300": lambda: datadvn(two_planes(300, 8)),
    "cube-corners": lambda: datadvn(grid(2, 2, 2)),
    "cube-surface-6": lambda: datadvn(cube_surface(6)),
    "cube-surface-6-hull": lambda: datadvn(cube_surface(6), 0),
    "error-302-first-two": lambda: datadvn(with_duplicate(uniform(20, 12), 0, 1)),
    "error-302-later": lambda: datadvn(with_duplicate(uniform(100, 13), 40, 60)),
    "error-303-line": lambda: datadvn([("%d" % k, "%d" % (2 * k), "%d" % (3 * k)) for k in range(10)]),
    "error-304-plane": lambda: datadvn(plane(50, 14)),
    "error-12-sphere-35000": lambda: datadvn(unit_sphere(35000, 15)),
    "error-11-skew-lines": lambda: datadvn(skew_lines(1500)),
    "invalid-data": lambda: "4,1\r\n0,0,0\r\n1,0,0\r\n0,1\r\n",
    "lattice-400-1": lambda: datadvn(lattice(400, 1)),
    "lattice-400-2": lambda: datadvn(lattice(400, 2)),
    "lattice-400-3": lambda: datadvn(lattice(400, 3)),
    "lattice-400-4": lambda: datadvn(lattice(400, 4)),
    "lattice-400-10": lambda: datadvn(lattice(400, 10)),
    "lattice-420-8": lambda: datadvn(lattice(420, 8)),
    "lattice-450-2": lambda: datadvn(lattice(450, 2)),
    "lattice-450-9": lambda: datadvn(lattice(450, 9)),
}


def run(dorvane, text):
    """Runs dorvane on `text` in a scratch folder; returns (resdvn bytes, finished bytes)."""
    with tempfile.TemporaryDirectory(prefix="dorvane-ref-") as d:
        with open(os.path.join(d, "datadvn"), "w", newline="") as f:
            f.write(text)
        subprocess.run([dorvane], cwd=d, check=True, stdin=subprocess.DEVNULL)
        out = []
        for name in ("resdvn", "finished"):
            path = os.path.join(d, name)
            out.append(open(path, "rb").read() if os.path.exists(path) else None)
        return out


def row(name, resdvn, finished):
    def digest(b):
        return "-" if b is None else hashlib.sha256(b).hexdigest()
    if resdvn is None:
        what = "no resdvn"
    elif resdvn.startswith(b" error=") or resdvn.startswith(b" invalid"):
        what = resdvn.decode().strip().replace("  ", " ")
    else:
        what = "%d faces" % (len(resdvn) // 21)
    return [name, digest(resdvn), digest(finished), "-" if resdvn is None else str(len(resdvn)), what]


def read_table(path):
    rows = {}
    with open(path) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            rows[cols[0]] = cols
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=["check", "write", "make", "list"])
    ap.add_argument("args", nargs="*")
    ap.add_argument("--table", default=TABLE)
    a = ap.parse_args()
    if a.mode == "list":
        print("\n".join(SETS))
        return 0
    if a.mode == "make":
        name, folder = a.args
        with open(os.path.join(folder, "datadvn"), "w", newline="") as f:
            f.write(SETS[name]())
        return 0
    dorvane = os.path.abspath(a.args[0])
    if a.mode == "write":
        with open(a.table, "w") as f:
            f.write("# set\tsha256 of resdvn\tsha256 of finished\tbytes of resdvn\twhat resdvn says\n")
            f.write("# made by tests/engine/output_reference.py write DORVANE\n")
            f.write("# the lattice sets ended in errors 300, 301, 302, 307 and 309 before the exact second run\n")
            for name, make in SETS.items():
                cols = row(name, *run(dorvane, make()))
                f.write("\t".join(cols) + "\n")
                print("\t".join(cols[:1] + cols[3:]))
        return 0
    table = read_table(a.table)
    failed = 0
    for name, make in SETS.items():
        got = row(name, *run(dorvane, make()))
        want = table.get(name)
        ok = want == got
        failed += not ok
        print("%-32s %-8s %s" % (name, "ok" if ok else "CHANGED", got[4] if ok else
                                 "now %s (%s bytes), was %s" % (got[4], got[3], "missing" if want is None else
                                                               "%s (%s bytes)" % (want[4], want[3]))))
    missing = set(table) - set(SETS)
    for name in sorted(missing):
        print("%-32s MISSING  in the table but no longer made" % name)
    print("%d of %d sets keep their output" % (len(SETS) - failed, len(SETS)))
    return 1 if failed or missing else 0


if __name__ == "__main__":
    sys.exit(main())
